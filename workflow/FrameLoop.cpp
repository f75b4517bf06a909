#include "workflow/FrameLoop.h"

#include "imaging/PictureDecoding.h"
#include "workflow/MemoryShortage.h"
#include "workflow/OrderedRun.h"
#include "workflow/PictureSource.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <atomic>

std::vector<int> ChosenFrames(const TFrameChoice& choice, int whole_frames) {
    std::vector<int> frames;
    const long long last = std::min<long long>(choice.Last, whole_frames);
    for (long long frame = choice.First; frame <= last; frame += choice.Every) {
        frames.push_back(int(frame - 1));
    }
    return frames;
}

TFrameTimes FrameTimesOf(const TSerVideo& video) {
    if (video.HasFrameTimes()) {
        return TFrameTimes::Trailer;
    }
    return video.Facts().Time ? TFrameTimes::Header : TFrameTimes::None;
}

const char* FrameTimesName(TFrameTimes times) {
    switch (times) {
    case TFrameTimes::Trailer:
        return "trailer";
    case TFrameTimes::Header:
        return "header";
    case TFrameTimes::None:
        break;
    }
    return "none";
}

TCaptureFacts FrameFacts(const TSerVideo& video, const TCaptureFacts& header, int index) {
    TCaptureFacts facts = header;
    if (const std::optional<TDateTime> time = video.FrameTimeUtc(index)) {
        facts.Time = TCaptureTime{*time, TTimeSource::Ser, false};
    }
    return facts;
}

TFrameMeasurement MeasureFrame(const TSerVideo& video, const TCaptureFacts& header, int index,
                               const TFrameSetup& setup, const std::string& name) {
    TFrameMeasurement frame;
    frame.Index = index;
    frame.Facts = FrameFacts(video, header, index);
    cv::Mat picture;
    try {
        picture = video.Frame(index);
    } catch (const std::exception& failure) {
        const TSerHeader& h = video.Header();
        frame.Failure = IsOutOfMemory(failure)
                            ? NotEnoughMemoryMessage(name, OpeningBytes(TPictureShape{
                                                               h.Width, h.Height, h.ShownPlanes(),
                                                               h.BytesPerSample()}))
                            : failure.what();
        frame.Error = std::current_exception();
        frame.Unread = true;
        return frame;
    }
    try {
        frame.Inputs = setup(frame.Facts);
        frame.Measured =
            MeasureAutomatically(std::move(picture), SampleDepthOf(video), frame.Inputs->Readout,
                                 frame.Inputs->Optics, name, false);
    } catch (const std::exception& failure) {
        frame.Failure = failure.what();
        frame.Error = std::current_exception();
    }
    return frame;
}

int MeasureFrames(const TSerVideo& video, const std::string& name, const std::vector<int>& frames,
                  const TFrameSetup& setup, const TFrameLoop& loop) {
    const TCaptureFacts header = video.Facts();
    const int total = int(frames.size());
    const int jobs = std::max(1, loop.Jobs);
    const TImageLibraryThreads library_threads(jobs);
    std::atomic<bool> stopped = false;
    const auto go_on = [&] {
        stopped = stopped || (loop.GoOn && !loop.GoOn());
        return !stopped;
    };
    int handed_on = 0;
    TOrderedRun<TFrameMeasurement> run(jobs, std::size_t(jobs) * WaitingPerJob,
                                       [&](TFrameMeasurement& frame) {
                                           if (!stopped) {
                                               ++handed_on;
                                               if (loop.OnFrame) {
                                                   loop.OnFrame(frame, handed_on, total);
                                               }
                                               go_on();
                                           }
                                       });
    for (const int index : frames) {
        if (!go_on()) {
            break;
        }
        run.Add([&, index] {
            if (stopped) {
                return TFrameMeasurement(); // dropped unseen
            }
            return MeasureFrame(video, header, index, setup, name);
        });
    }
    run.Finish();
    return handed_on;
}

TImageLibraryThreads::TImageLibraryThreads(int jobs) : FSaved(cv::getNumThreads()) {
    if (jobs > 1) {
        cv::setNumThreads(1);
    }
}

TImageLibraryThreads::~TImageLibraryThreads() {
    cv::setNumThreads(FSaved);
}
