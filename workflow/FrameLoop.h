#pragma once

#include "camera/CaptureFacts.h"
#include "camera/SerVideo.h"
#include "measure/FocalLength.h"
#include "workflow/AutomaticMeasurement.h"
#include "workflow/ReadoutPass.h"

#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// A SER video measured frame by frame: which frames, each frame's own time, and the loop that
// measures them on a few threads and hands them on in their order, as they come.

// The frames of a video to measure: First..Last (counted from 1, both included, Last clipped
// to the frames the file holds), every Every-th of them.
struct TFrameChoice {
    int First = 1;
    int Last = std::numeric_limits<int>::max();
    int Every = 1;
};

// The frame indices (from 0) that `choice` picks among the video's whole frames; empty when
// its first frame lies beyond them.
std::vector<int> ChosenFrames(const TFrameChoice& choice, int whole_frames);

// Where a video's frame times come from: one time per frame from the trailer, else the
// header's start time for every frame, else none.
enum class TFrameTimes { Trailer, Header, None };
TFrameTimes FrameTimesOf(const TSerVideo& video);
const char* FrameTimesName(TFrameTimes times); // "trailer", "header", "none"

// The video's header facts with frame `index`'s time in place of the start time.
TCaptureFacts FrameFacts(const TSerVideo& video, const TCaptureFacts& header, int index);

// What a frame is measured with, as a front makes it from the frame's facts.
struct TFrameInputs {
    TReadoutReport Readout;
    TOptics Optics;
};
// Called on the loop's threads; throws to leave the frame unmeasured with that message.
using TFrameSetup = std::function<TFrameInputs(const TCaptureFacts& frame_facts)>;

// One frame's outcome.
struct TFrameMeasurement {
    int Index = 0;       // from 0
    TCaptureFacts Facts; // FrameFacts
    std::optional<TFrameInputs> Inputs;
    std::optional<TAutomaticMeasurement> Measured;
    std::string Failure;      // why it has no measurement
    bool Unread = false; // the file no longer gives the frame: the file's failure, not a rejection
    std::exception_ptr Error; // that failure, for a front that tells its kinds apart
};

// Frame `index` of `video`, read, set up and measured automatically; `name` names it in its
// result line. Safe from several threads at once.
TFrameMeasurement MeasureFrame(const TSerVideo& video, const TCaptureFacts& header, int index,
                               const TFrameSetup& setup, const std::string& name);

// How a front drives the loop. OnFrame and GoOn run on the thread that called MeasureFrames.
struct TFrameLoop {
    int Jobs = 1; // frames measured at once
    // Each frame in frame order, with the count handed on so far (it included) and the total.
    std::function<void(TFrameMeasurement& frame, int done, int total)> OnFrame;
    // Asked before a frame is started and after each is handed on: false stops the loop, and
    // frames started but not yet handed on are dropped.
    std::function<bool()> GoOn;
};

// Measures `frames` (ChosenFrames) of `video`, at most a few per job held at once, the image
// library's own threads held to one meanwhile. Returns the number handed to OnFrame: all of
// them unless GoOn stopped it. Blocks; a window runs it on a worker.
int MeasureFrames(const TSerVideo& video, const std::string& name, const std::vector<int>& frames,
                  const TFrameSetup& setup, const TFrameLoop& loop);

// Frames (or pictures) waiting to be handed on, per job: enough to keep every job busy.
inline constexpr int WaitingPerJob = 2;

// The image library's own threads held to one while `jobs` threads share the cores (nested,
// they would only contend), given back when the object goes.
class TImageLibraryThreads {
public:
    explicit TImageLibraryThreads(int jobs);
    ~TImageLibraryThreads();
    TImageLibraryThreads(const TImageLibraryThreads&) = delete;
    TImageLibraryThreads& operator=(const TImageLibraryThreads&) = delete;

private:
    int FSaved;
};
