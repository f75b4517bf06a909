#include "workflow/ResultInputs.h"

#include "astro/OrvalisError.h"

namespace {

std::optional<double> Number(const TTypedNumber& typed) {
    return typed.Value ? std::optional<double>(double(*typed.Value)) : std::nullopt;
}

} // namespace

TResultInputs ResultInputsOf(const TMeasurementState& state) {
    TResultInputs in;
    in.File = state.File;
    in.TargetIndex = state.TargetIndex;
    in.ADArcSec = state.ADArcSec;
    in.PixelSize_um = Number(state.Optics.PixelSize_um);
    in.Aperture_mm = Number(state.Optics.Aperture_mm);
    try {
        // Two points on one pixel measure nothing: the focal length of no disk is none, not 0.
        if (CalcPointLength(state.Point1, state.Point2) > 0) {
            in.Specified =
                CompositeFocalLength(state.Point1, state.Point2, state.ADArcSec, state.Optics);
        }
    } catch (const OrvalisError&) {
        // the line says there is none, as the window shows no new one
    }
    if (state.Readout) {
        in.UT = state.Readout->Instant.UT;
        in.Observer = state.Readout->Observer;
        if (state.Fit) {
            in.Precise = PreciseResultOf(*state.Fit, *state.Readout, state.Optics);
        }
    }
    in.NoPreciseWhy = state.NoFitWhy;
    return in;
}

TMeasurementState MeasurementStateOf(std::string file, const TOpening& opening,
                                     const TOpeningRequest& request) {
    TMeasurementState state;
    state.File = std::move(file);
    state.Readout = request.Precise;
    state.TargetIndex = request.Precise ? request.Precise->TargetIndex : -1;
    state.ADArcSec = request.ADArcSec;
    state.Optics = request.Optics;
    state.Point1 = opening.Placement.Point1;
    state.Point2 = opening.Placement.Point2;
    state.Fit = opening.Precise.Fit;
    state.NoFitWhy = NoFitReason(opening.Precise);
    return state;
}
