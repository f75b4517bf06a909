#pragma once

#include "camera/CaptureFacts.h"
#include "camera/SerVideo.h"
#include "cli/CommandLine.h"

#include <vector>

// A SER video measured frame by frame: which frames, and each frame's own time.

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
