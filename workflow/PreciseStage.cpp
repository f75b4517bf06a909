#include "workflow/PreciseStage.h"

#include "astro/OrvalisError.h"
#include "limbfit/LimbFit.h"
#include "measure/PrecisePanelText.h"
#include "workflow/PreciseMeasurement.h"

#include <opencv2/core.hpp>

#include <new>

TPreciseOutcome FitPreciseModel(const cv::Mat& decoded, const TLimbModel& model) {
    TPreciseOutcome outcome;
    TLimbNoFit why = TLimbNoFit::NoBody;
    try {
        outcome.Fit = FitLimb(decoded, model, &why);
    } catch (const cv::Exception& failure) {
        outcome.Failure = failure.err;
        return outcome;
    } catch (const std::bad_alloc&) {
        outcome.Failure = "no memory for the limb fit";
        return outcome;
    }
    if (!outcome.Fit) {
        outcome.NoFit = why;
    }
    return outcome;
}

TPreciseOutcome FitPrecise(const cv::Mat& decoded, const TPreciseRequest& request) {
    TPreciseEphemeris ephemeris;
    try {
        ephemeris = PreciseEphemeris(request.TargetIndex, request.Instant, request.Observer);
    } catch (const OrvalisError& failure) {
        TPreciseOutcome outcome;
        outcome.Failure = failure.what();
        return outcome;
    }
    TPreciseOutcome outcome =
        FitPreciseModel(decoded, LimbModelFor(request.TargetIndex, ephemeris.PhaseAngle_deg,
                                              ephemeris.RingTilt_deg));
    outcome.Apparent = ephemeris.Apparent;
    return outcome;
}

std::optional<TPreciseFocalLength>
PreciseResultOf(const TLimbFit& fit, const TPreciseRequest& request, const TOptics& optics) {
    if (!optics.PixelSize_um.Value || !optics.Aperture_mm.Value) {
        return std::nullopt;
    }
    try {
        return PreciseResult(
            fit, request.TargetIndex,
            PreciseEphemeris(request.TargetIndex, request.Instant, request.Observer),
            double(*optics.PixelSize_um.Value), double(*optics.Aperture_mm.Value));
    } catch (const OrvalisError&) {
        return std::nullopt; // no precise result rather than a guess
    }
}

std::string NoFitReason(const TPreciseOutcome& outcome) {
    if (outcome.Fit) {
        return UnmeasurableFitWord(*outcome.Fit);
    }
    if (outcome.NoFit) {
        return NoFitWord(*outcome.NoFit);
    }
    return outcome.Failure.empty() ? std::string() : std::string("failed");
}

std::optional<double> ExpectedAxisRatio(const TPreciseRequest& request) {
    const int target = request.TargetIndex;
    if (target != SunTarget && target != JupiterTarget && target != SaturnGlobeTarget) {
        return std::nullopt;
    }
    try {
        const TPreciseEphemeris e = PreciseEphemeris(target, request.Instant, request.Observer);
        return LimbModelFor(target, e.PhaseAngle_deg, e.RingTilt_deg).AxisRatio;
    } catch (const OrvalisError&) {
        return std::nullopt;
    }
}
