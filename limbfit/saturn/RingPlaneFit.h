#pragma once

#include "limbfit/LimbModel.h"
#include "limbfit/saturn/RingPlaneModel.h"

#include <opencv2/core/mat.hpp>

#include <optional>

// Saturn's rings measured as the ring plane shows them: the outer edge of the A ring an
// ellipse whose axis ratio the ring opening gives (`model.AxisRatio`, |sin B|), fitted with
// the Cassini division and the B ring inside it to every pixel around the ansae and both
// ring arcs off the globe, the blur fitted with it. Rings seen edge-on are measured along
// their line the same way: the model is drawn at their thickness, however thin.
//
// Returned: the ring diameter in picture pixels, its standard error from the fit's scatter
// and a share of the blur (the blur's true shape is only near a Gaussian), centre and angle
// of the rings' line; nullopt (reason in `why`) when no body stands out (NoBody), the
// rings hold too few pixels off the globe (TooFewPoints), the fit does not settle or the
// blur it finds is not a blur (NoLimbProfile), it strays a quarter from the coarse outline
// (Implausible), most of the A ring is clipped (Clipped), or the A ring does not stand out
// of the noise (NotClear). Throws nothing of its own.
std::optional<TLimbFit> FitRingPlane(const cv::Mat& picture, const TLimbModel& model,
                                     TLimbNoFit& why);

// The same fit with the crop it was made on and its outline there, for Saturn's globe.
struct TRingPlaneSolution {
    TRingCrop Crop;
    TRingOutline Outline; // crop pixels
    double AxisRatio = 0;
    TLimbFit Fit;
};
std::optional<TRingPlaneSolution> SolveRingPlane(const cv::Mat& picture, const TLimbModel& model,
                                                 TLimbNoFit& why);
