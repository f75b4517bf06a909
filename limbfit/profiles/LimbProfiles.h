#pragma once

#include "limbfit/LimbModel.h"
#include "limbfit/edge/EdgeModel.h"
#include "limbfit/ellipse/EllipseFit.h"
#include "limbfit/rays/LimbRaySets.h"
#include "limbfit/rays/LimbRays.h"

#include <cstddef>
#include <optional>
#include <vector>

// The limb points along rays and the profiles across a fitted outline that the limb fit
// (limbfit/LimbFit.h) works on, and the limb the limb model finds on each profile.

// The steepest fall's slope taken over +-1 px: the pixel grid's own scale, so the 0.25 px
// samples' noise does not pick the edge.
inline constexpr double SlopeHalfBase_px = 1.0;

// Limb points with the rays that found them and their edges' strengths (zero for the limb
// model's points).
struct TLimbPoints {
    std::vector<TPoint2> Points;
    std::vector<TRay> Rays;
    std::vector<double> Strengths;
    std::vector<TPoint2> Silent; // directions of rays in the frame that found no edge
};

// The steepest fall on each ray, on every core; rays without one that stay in the frame
// are kept as silent. With `truncate`, rays that leave the frame are searched up to its edge.
TLimbPoints FindEdges(const TLumaSampler& sampler, const std::vector<TRay>& rays,
                      double minimumStrength, bool truncate);

// A flattened globe turns freely; Saturn's globe, seen only in short stretches between the
// rings, keeps the rings' orientation.
bool FitsAngle(const TLimbModel& model);

// The robust ellipse of `limb`'s points from `start`, turning as FitsAngle allows; false
// when too few points remain.
bool FitPoints(const TLimbPoints& limb, const TEllipse& start, const TLimbModel& model,
               TEllipseFit& fit);

// The points of `limb` on the bright limb of outline `e` lit from `sunAngle` (radians).
TLimbPoints KeepBrightLimb(const TLimbPoints& limb, const TLimbModel& model, const TEllipse& e,
                           double sunAngle);

// Profiles of the inliers across the fitted outline, sample i at offset -inward + i * step
// from the outline point along the ray.
struct TOutlineProfiles {
    std::vector<std::vector<double>> Profiles;
    std::vector<std::vector<bool>> Clipped;
    std::vector<TRay> Rays; // Base on the outline, Start = -inward
};

// The profiles of `fit`'s inliers among `limb`'s rays, moved onto the fitted outline, from
// `inward` inside to `reach` outside it (pixels), with their samples at the full scale;
// rays whose profile leaves the frame are dropped. Sampled on every core.
TOutlineProfiles InlierProfiles(const TLumaSampler& sampler, const TLimbPoints& limb,
                                const TEllipseFit& fit, double inward, double reach);

using TProfileOffsets = std::vector<std::optional<TEdgeOffset>>;

// The limb on each profile from the limb model at the common blur `sigma` (pixels), under
// `bare`'s law when given; with `stride`, on every stride-th profile only (the others stay
// nullopt). Fitted on every core.
TProfileOffsets ProfileOffsets(const TOutlineProfiles& across, double sigma, double reach,
                               const TBareSurface* bare, std::size_t stride = 1);

// The median misfit of the profiles that have a limb; infinity when none has.
double MedianMisfit(const TProfileOffsets& offsets);

// The limb points, moved out by the curvature shift sigma^2 / 2 R that a straight-edge model
// leaves. Profiles the model fits far worse than most (a moon, a ring or a speck beside the
// limb) are dropped.
TLimbPoints ModelEdges(const TOutlineProfiles& across, const TProfileOffsets& offsets,
                       double sigma);

// A bare surface of outline `e` lit from `sunAngle` (radians) as the picture shows it, along
// each profile.
TBareSurface BareSurfaceOf(const TOutlineProfiles& across, const TEllipse& e,
                           const TLimbModel& model, double sunAngle);
