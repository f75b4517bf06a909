#pragma once

#include "limbfit/LimbModel.h"

#include <opencv2/core/mat.hpp>

#include <optional>

// Fits the limb of the Sun or a planet at sub-pixel precision.
//
// Given: `picture`, decoded at its own depth (8- or 16-bit, grey or blue-green-red, never
//   divided down); `model`, the outline to fit and what may hide it (limbfit/LimbModel.h).
// Returned: the fitted limb in pixels of the picture (diameter, its standard error, centre,
//   angle in degrees clockwise on the screen, residual and blur in pixels); nullopt when no
//   body is found, too few limb points remain, the fit strays more than a quarter from the
//   coarse outline's size, its limb points scatter by more than the blur, the limb is
//   clipped at the full scale in every colour and its edge's unclipped outer part cannot place
//   it (limbfit/clipped/ClippedLimb.h; a colour picture clipped in some colours is measured in its
//   least clipped one), a crescent's bright limb is
//   wider than the profiles' reach and a margin over too short an arc or its fit's standard
//   error exceeds 2 % of the diameter, or the limb found is not closed and clear of the noise
//   (LimbReportable). Saturn's rings, and its globe where the rings can be
//   fitted, are measured by the ring-plane fits (limbfit/saturn/RingPlaneFit.h,
//   limbfit/saturn/SaturnGlobeFit.h) with their own reasons.
// Notes: a coarse outline (a threshold a quarter up from the sky; a sky that brightens across
//   the frame is taken off as a plane first, here and along every profile) seeds rays; the
//   steepest falls along them, then along the normals of a first fit, give a robust ellipse of
//   the given axis ratio. On each normal a limb model (a step with a square-root and a linear
//   rise inwards, blurred by the Gaussian found in the mean profile) locates the limb, moved
//   out by the curvature shift sigma^2 / 2R (pixels); a last robust fit of those points is
//   the result. A bare surface's limb law is learnt from the picture (lunar-Lambert or
//   Minnaert, see limbfit/edge/EdgeModel.h); where the two fit its profiles alike, half the
//   distance between their outlines is added to the standard error. Rays that leave the frame,
//   cross the rings, lie on the dark side of a globe in phase (for Saturn's globe, unless the whole
//   limb gives the smaller standard error) or (as outliers) cross a moon are dropped. The rays,
//   profiles and limb models are fitted on every core, with the same result on any number.
//   Throws nothing of its own: the image library's cv::Exception and std::bad_alloc pass through.
// `why`, when given, is set to the reason of a nullopt (of the last part tried).
std::optional<TLimbFit> FitLimb(const cv::Mat& picture, const TLimbModel& model,
                                TLimbNoFit* why = nullptr);
