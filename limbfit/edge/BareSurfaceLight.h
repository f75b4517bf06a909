#pragma once

#include "limbfit/edge/EdgeModel.h"

#include <vector>

// The lighting of a bare surface along one profile, for its limb model's shapes.

// Given: the surface, a profile's cosine of its angle to the Sun, how far in the shapes reach
//   (pixels) and Minnaert's exponent (0: none).
// Returned: the shapes sampled every ShapeStep_px from the limb inwards: the lunar-Lambert rim
//   and lit part, or with `minnaert` > 0 Minnaert's law of that exponent alone.
std::vector<std::vector<double>> BareParts(const TBareSurface& bare, double sunSide, double depth,
                                           double minnaert = 0);

// Given: as BareParts, for the sides of all the profiles averaged.
// Returned: each shape's trimmed mean over those profiles, sample by sample.
std::vector<std::vector<double>> MeanParts(const TBareSurface& bare,
                                           const std::vector<double>& sunSides, double depth,
                                           double minnaert = 0);
