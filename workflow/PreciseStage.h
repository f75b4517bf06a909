#pragma once

#include "astro/PreciseEphemeris.h"
#include "limbfit/LimbModel.h"
#include "measure/FocalLength.h"
#include "measure/PreciseFocalLength.h"
#include "measure/Readout.h"

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>

// The precise measurement of one decoded picture, a stage of its own: it runs inside the
// opening, or later on the same decoded picture.

// What the precise fit is for: the target, the readout's instant and the observer's place.
struct TPreciseRequest {
    int TargetIndex = 0;
    TReadoutInstant Instant;
    TObserverPlace Observer;
};

// The fit and, with the optics given, the focal length; without a fit, why.
struct TPreciseOutcome {
    std::optional<TLimbFit> Fit;
    std::optional<TPreciseFocalLength> Result;
    std::optional<TLimbNoFit> NoFit; // the fit found no limb
    std::string Failure;             // or the ephemeris or the image library failed
    TApparentSize Apparent;          // the ephemeris the focal length divides by
};

// Why the outcome gives no result, in a word ("no disk", ..., "failed", "too uncertain" for
// a fit that measures nothing); empty with a fit that measures.
std::string NoFitReason(const TPreciseOutcome& outcome);

// The axis ratio (minor over major) of the target's outline at the request's instant, where
// one outline fits every picture: the Sun, Jupiter and Saturn's globe; none for a phase, the
// rings or an ephemeris that fails.
std::optional<double> ExpectedAxisRatio(const TPreciseRequest& request);

// The fit for a limb model given outright (a rendered picture's known truth, say).
TPreciseOutcome FitPreciseModel(const cv::Mat& decoded, const TLimbModel& model);

// Fits the limb of the request's target in `decoded` (at its own depth). Never throws for a
// picture or an ephemeris that gives no fit: the outcome says why.
TPreciseOutcome FitPrecise(const cv::Mat& decoded, const TPreciseRequest& request);

// The precise focal length of a kept fit for the request's target and instant, with the
// optics' pixel size and decimal aperture; nullopt when either is no number or not positive,
// or the ephemeris fails.
std::optional<TPreciseFocalLength>
PreciseResultOf(const TLimbFit& fit, const TPreciseRequest& request, const TOptics& optics);
