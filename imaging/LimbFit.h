#pragma once

#include "imaging/LimbModel.h"

#include <opencv2/core/mat.hpp>

#include <optional>

// Fits the limb of the Sun or a planet at sub-pixel precision in a decoded picture at its own
// depth (8- or 16-bit, grey or blue-green-red, never divided down). A coarse outline (a
// threshold a quarter up from the sky) seeds rays; the steepest falls along them, and then
// along the normals of a first fit, give a robust ellipse of the given axis ratio. On each
// normal a limb model (a step with a square-root and a linear rise inwards, blurred by the
// Gaussian found in the mean profile) locates the limb, moved out by the curvature shift
// sigma^2 / 2 R; a last robust fit of those points is the result. Rays that leave the frame,
// cross the rings, lie on the dark side of a globe in phase (for Saturn's globe, unless the
// whole limb gives the smaller standard error) or (as outliers) cross a moon are dropped.
// nullopt when no body is found, too few limb points remain, the fit strays more than a
// quarter from the coarse outline's size, its limb points scatter by more than the blur, the
// limb is clipped at the full scale (a bare surface: overexposed), or (for the rings) their
// semi-minor axis is within the blur's reach or fewer than 16 points remain on their sides.
std::optional<TLimbFit> FitLimb(const cv::Mat& picture, const TLimbModel& model);
