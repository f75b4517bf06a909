#pragma once

#include "limbfit/LimbModel.h"
#include "measure/FocalLength.h"
#include "measure/PixelPoint.h"
#include "measure/ResultLine.h"
#include "workflow/PictureOpening.h"
#include "workflow/PreciseStage.h"

#include <optional>
#include <string>

// A measurement as a front holds it, the picture opened and the points where they are now:
// what its result line and caption are made of (measure/ResultLine.h).
struct TMeasurementState {
    std::string File; // as the front names the picture
    int TargetIndex = -1;
    std::optional<TPreciseRequest> Readout; // the target's instant and place; none without a date
    double ADArcSec = 0;                    // the readout's diameter the focal length divides by
    TOptics Optics;
    TPoint Point1 = UnsetPoint;
    TPoint Point2 = UnsetPoint;
    std::optional<TLimbFit> Fit; // of Readout's target
    std::string NoFitWhy;        // in a word, without a fit
};

// The result line's inputs: the specified focal length of the two points (none while one is
// unset, both are on one pixel or the optics give none), and the precise one of the fit at the
// readout's instant.
TResultInputs ResultInputsOf(const TMeasurementState& state);

// The state an opening leaves with its request: its points and its precise fit.
TMeasurementState MeasurementStateOf(std::string file, const TOpening& opening,
                                     const TOpeningRequest& request);
