#pragma once

#include "limbfit/edge/EdgeModel.h"
#include "limbfit/edge/EdgeModelColumns.h"

#include <array>
#include <cmath>
#include <optional>

// The limb model's grid search over its offset and blur, refined on every core. A grid rather
// than a solver: its rows run on any number of cores and the best is taken in their order, so
// the fit is the same to the last bit whatever the cores.

// The blurs searched: from the profiles' 0.25 px sample step, below which a blur is not seen,
// to 6 px, beyond which the 30 px disks the fit aims at show no limb.
constexpr double SigmaMin_px = 0.25;
constexpr double SigmaMax_px = 6.0;
// The coarse grid: the profiles' sample step in the limb's offset, a little less in the blur.
constexpr double CoarseSigmaStep_px = 0.2;
constexpr double CoarseOffsetStep_px = 0.25;
// The limb's last step: a hundredth of a pixel, below its standard error on any disk.
constexpr double FinestOffsetStep_px = 0.01;

struct TModelFit {
    double Sse = INFINITY;
    double Offset = 0, Sigma = 1;
    std::array<double, Columns> Coefficients{};
};

// Given: the mean, the grid's offsets and blurs (low, high, step; pixels), the columns' table
//   for a single blur or null.
// Returned: the grid's first best fit, the blurs' rows searched on every core; Sse infinite
//   when none fits.
TModelFit SearchGrid(const TProfileMean& m, double offsetLow, double offsetHigh, double offsetStep,
                     double sigmaLow, double sigmaHigh, double sigmaStep,
                     const TColumnTable* table = nullptr);

// Given: the mean, a grid's best fit, its blur step (0: the blur held) and the table or null.
// Returned: the best of finer grids about it, the offset found to FinestOffsetStep_px.
TModelFit Refine(const TProfileMean& m, TModelFit best, double sigmaStep,
                 const TColumnTable* table);

// Given: the mean, its fit and a step h (pixels). Returned: one standard error of the offset,
//   from the curvature of the residual sum along it; h when it does not curve upwards.
double OffsetError(const TProfileMean& m, const TModelFit& fit, double h);

// Given: the mean and its fit. Returned: the step's share of the model's brightness 2 sigma
//   inside its limb, unblurred.
double StepShare(const TProfileMean& m, const TModelFit& fit);

// Given: one profile as a mean, its blur held, the offsets searched (+-pixels) and the table
//   or null. Returned: the limb's offset and the rms misfit over the limb's jump; nullopt when
//   no model with a falling step fits.
std::optional<TEdgeOffset> FitOffset(const TProfileMean& single, double sigma, double search_px,
                                     const TColumnTable* table);
