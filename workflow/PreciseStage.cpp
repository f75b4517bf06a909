#include "workflow/PreciseStage.h"

#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"
#include "imaging/LimbFit.h"
#include "workflow/PreciseMeasurement.h"

#include <opencv2/core.hpp>

TPreciseOutcome FitPreciseModel(const cv::Mat& decoded, const TLimbModel& model) {
    TPreciseOutcome outcome;
    try {
        outcome.Fit = FitLimb(decoded, model);
    } catch (const cv::Exception& failure) {
        outcome.NoFitReason = failure.err; // the image library's refusal, memory above all
        return outcome;
    }
    if (!outcome.Fit) {
        outcome.NoFitReason = "no limb fits";
    }
    return outcome;
}

TPreciseOutcome FitPrecise(const cv::Mat& decoded, const TPreciseRequest& request) {
    TPreciseEphemeris ephemeris;
    try {
        ephemeris = PreciseEphemeris(request.TargetIndex, request.Instant);
    } catch (const OrvalisError& failure) {
        TPreciseOutcome outcome;
        outcome.NoFitReason = failure.what();
        return outcome;
    }
    return FitPreciseModel(decoded, LimbModelFor(request.TargetIndex, ephemeris.PhaseAngle_deg,
                                                 ephemeris.RingTilt_deg));
}

std::optional<TPreciseFocalLength> PreciseResultOf(const TLimbFit& fit,
                                                   const TPreciseRequest& request,
                                                   const std::string& pixel_size_text,
                                                   const std::string& aperture_text) {
    try {
        return PreciseResult(fit, request.TargetIndex,
                             PreciseEphemeris(request.TargetIndex, request.Instant),
                             double(StrToFloat(pixel_size_text)), double(StrToFloat(aperture_text)));
    } catch (const OrvalisError&) {
        return std::nullopt; // no precise result rather than a guess
    }
}
