#pragma once

#include "limbfit/clipped/ClippedEdgeTemplate.h"
#include "limbfit/edge/EdgeModel.h"

#include <optional>
#include <vector>

// The fits behind limbfit/clipped/ClippedLimb.h: a censored least-squares fit of a blurred disk's
// edge to a mean profile, and of each profile's limb with that edge's shape.

// Samples i at start + i * step pixels; a clipped sample only bounds the light from below.
struct TMeanProfile {
    std::vector<double> Values;
    std::vector<bool> Clipped;
};

// The edge's linear levels: Sky + Height * the template.
struct TEdgeLevels {
    double Sky = 0;
    double Height = 0;
};

struct TEdgeFitResult {
    double Offset_px = 0;      // the limb, outward positive
    double OffsetError_px = 0; // of all the fitted parameters' trade (covariance, likelihood)
    TBlurShape Blur;
    double Exponent = 0; // the limb law's, mu^p
    TEdgeLevels Levels;
    double LimbLevel = 0; // the blurred edge's level above the sky at the limb
    double Radius_px = 0;
};

// Given: the mean, its `start` and `step`, the disk's radius (all pixels).
// Returned: the edge fitted with blur width, Moffat shape, limb law, limb, sky and height;
//   nullopt when no edge brighter than the sky fits.
std::optional<TEdgeFitResult> FitMeanEdge(const TMeanProfile& mean, double start, double step,
                                          double radius_px);

// Each profile's limb (outward positive) with the fitted edge's shape and height and its
// own sky, within the blur's reach of the mean's; nullopt where none fits.
std::vector<std::optional<TEdgeOffset>>
ProfileLimbs(const std::vector<std::vector<double>>& profiles,
             const std::vector<std::vector<bool>>& clipped, double start, double step,
             const TEdgeFitResult& edge);
