#include "cli/VideoMeasurement.h"

#include <algorithm>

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
