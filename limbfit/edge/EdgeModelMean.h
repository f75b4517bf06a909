#pragma once

#include "limbfit/edge/EdgeModel.h"

#include <memory>
#include <vector>

class TBlurredShape;

// The mean of a picture's limb profiles, the limb model's data.

// Profiles the mean needs, as the ellipse needs points: fewer average no noise away.
constexpr int MinimumProfiles = 8;
// The limb lies within this of the steepest falls' outline: their shift from it (sigma^2 / 2R,
// the law's) stays within a blur sigma or two of the blurs the fit sees.
constexpr double OffsetReach_px = 4.0;
// Sky, step, square root, ramp; a bare surface: sky and its parts.
constexpr int Columns = 4;

// The samples fitted (at X pixels from the outline) and the model's columns beyond the sky.
struct TProfileMean {
    std::vector<double> X;
    std::vector<double> Y;
    std::vector<bool> Floor; // where Y only bounds the brightness from below
    int Used = 0;
    int Terms = Columns;
    std::vector<std::shared_ptr<const TBlurredShape>> Parts; // a bare surface's, each a column
    std::vector<double> SunSides; // of the profiles averaged, for a bare surface's shapes
    double PartsDepth = 0;        // how far in the shapes reach, pixels
};

// Given: values, at least one. Returned: their mean without the lowest and highest fifth:
//   a few profiles with a moon or a speck in them do not bend the common shape.
double TrimmedMean(std::vector<double> values);

// Given: the mean or a single profile, and a bare surface's shapes.
// Returned: (in `m`) the shapes blurred on demand as its model's columns after the sky.
void SetBareParts(TProfileMean& m, std::vector<std::vector<double>> parts);

// Given: the profiles, `start` and `step` in pixels, and `bare` for a bare surface (else null).
// Returned: their mean: clouds and gas each profile scaled to its sky and level; a bare surface
//   each keeping its own level, all scaled alike, its parts averaged as the profiles are, its
//   clipped profiles left out where enough others remain (so its rim's height is seen).
TProfileMean MeanProfile(const std::vector<std::vector<double>>& profiles, double start,
                         double step, const TBareSurface* bare);
