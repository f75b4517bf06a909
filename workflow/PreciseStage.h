#pragma once

#include "imaging/LimbModel.h"
#include "measure/PreciseFocalLength.h"
#include "measure/Readout.h"

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>

// The precise measurement of one decoded picture, a stage of its own: it runs inside the
// opening, or later on the same decoded picture.

// What the precise fit is for: the target and the readout's instant.
struct TPreciseRequest {
    int TargetIndex = 0;
    TReadoutInstant Instant;
};

// The fit and, with the optics given, the focal length; both empty with the reason why.
struct TPreciseOutcome {
    std::optional<TLimbFit> Fit;
    std::optional<TPreciseFocalLength> Result;
    std::string NoFitReason; // empty with a fit
};

// The fit for a limb model given outright (a rendered picture's known truth, say).
TPreciseOutcome FitPreciseModel(const cv::Mat& decoded, const TLimbModel& model);

// Fits the limb of the request's target in `decoded` (at its own depth). Never throws for a
// picture or an ephemeris that gives no fit: the outcome says why.
TPreciseOutcome FitPrecise(const cv::Mat& decoded, const TPreciseRequest& request);

// The precise focal length of a kept fit for the request's target and instant, with the pixel
// size (micrometres) and the aperture (millimetres) texts read with the user's separator;
// nullopt when a text is no number or a value is not positive.
std::optional<TPreciseFocalLength> PreciseResultOf(const TLimbFit& fit,
                                                   const TPreciseRequest& request,
                                                   const std::string& pixel_size_text,
                                                   const std::string& aperture_text);
