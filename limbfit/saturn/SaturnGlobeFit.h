#pragma once

#include "limbfit/LimbModel.h"

#include <opencv2/core/mat.hpp>

#include <optional>

// Saturn's globe measured among its rings: the rings are fitted first
// (limbfit/saturn/RingPlaneFit.h) and give the centre, the angle and the footprint of the ring
// plane; the globe's limb is then fitted as an ellipse of the given axis ratio with its light (a +
// b mu, faded towards the terminator of the given phase) drawn with the rings crossing in front of
// it and passing behind it, blurred, over the sky. The rings' footprint is thus modelled rather
// than cut away, and the limb where the rings cross it still tells where it lies.
//
// Returned: the equatorial diameter in picture pixels and its standard error; nullopt (reason
// in `why`) when the rings cannot be fitted (the caller then fits the globe alone), too few
// pixels remain around the limb, the fit does not settle, or it strays a quarter from the
// rings' own scale. Throws nothing of its own.
std::optional<TLimbFit> FitSaturnGlobe(const cv::Mat& picture, const TLimbModel& model,
                                       TLimbNoFit& why);
