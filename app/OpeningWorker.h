#pragma once

#include "workflow/PictureOpening.h"
#include "workflow/PreciseStage.h"

#include <opencv2/core/mat.hpp>

#include <string>

// The window's opening split for a worker thread: the steps the window shows at once, then
// the precise fit on the same decoded picture. Both are widget-free and run off the GUI
// thread; the window applies their results on its own.

struct TWorkedOpening {
    TOpening Opening;
    cv::Mat Decoded;  // kept for the precise fit that follows; empty when decoding failed
    int Channels = 0; // of the decoded picture, for the window's note; 0 when none
    int Depth = 0;
};

// The opening of the file `path` without the precise fit (the request's Precise is ignored).
TWorkedOpening OpenWithoutFit(const std::string& path, TOpeningRequest request);

// The precise fit of a finished opening's decoded picture, as the opening itself would run it.
TPreciseOutcome FitAfterOpening(const cv::Mat& decoded, const TPreciseRequest& request);
