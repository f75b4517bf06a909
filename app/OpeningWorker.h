#pragma once

#include "workflow/PictureOpening.h"
#include "workflow/PictureSource.h"
#include "workflow/PreciseStage.h"

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>

// The window's opening split for worker threads: the decoding with the file's capture facts,
// the steps the window shows at once, then the precise fit on the same decoded picture. All
// are widget-free and run off the GUI thread; between the decoding and the steps the window
// puts the facts into its fields, since the steps' request is made from them.

struct TWorkedDecode {
    TDecodedPicture Decoded;
    std::optional<TOpeningFailure> Failure; // the decoder's refusal
};

struct TWorkedOpening {
    TOpening Opening;
    cv::Mat Decoded; // kept for the precise fit that follows; empty when decoding failed
};

// The file `path` decoded with what it says of its capture.
TWorkedDecode DecodeForOpening(const std::string& path, bool quiet);

// The opening of a decoded picture without the precise fit (the request's Precise is ignored).
TWorkedOpening OpenWithoutFit(cv::Mat decoded, TOpeningRequest request);

// The precise fit of a finished opening's decoded picture, as the opening itself would run it.
TPreciseOutcome FitAfterOpening(const cv::Mat& decoded, const TPreciseRequest& request);
