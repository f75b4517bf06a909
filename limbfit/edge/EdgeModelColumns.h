#pragma once

#include "limbfit/edge/BlurredShapes.h"
#include "limbfit/edge/EdgeModelMean.h"

#include <array>
#include <vector>

// The limb model's linear part: its columns at one offset and blur, and their heights' solve.

// Given: the blur `sigma` and the reach (pixels) of the inward distances read.
// Returned: At, the columns of the model without a bare surface's parts at inward distance t
//   from its limb (sky, blurred step, root and ramp), read from a table made once for the
//   many profiles of one picture.
class TColumnTable {
public:
    TColumnTable(double sigma, double reach);
    std::array<double, Columns> At(double t) const;

private:
    double FLow;
    std::vector<std::array<double, Columns>> FColumns;
};

using TBlurredParts = std::vector<TBlurredShape::TBlurred>;

// Given: the mean (or a single profile) and a blur. Returned: its bare parts at that blur.
TBlurredParts PartsBlurredBy(const TProfileMean& m, double sigma);

// Given: `parts` the mean's parts at this blur (PartsBlurredBy), t the inward distance from the
//   limb and the blur (pixels), and the table for that blur or null.
// Returned: the model's columns there: the sky and the parts, or sky, step, root and ramp.
std::array<double, Columns> ColumnsAt(const TBlurredParts& parts, double t, double sigma,
                                      const TColumnTable* table);

// Given: the normal equations a x = b in their first `used` rows and columns.
// Returned: false when they are singular, else true with x solved (partial pivoting).
bool SolveNormal(std::array<std::array<double, Columns>, Columns> a, std::array<double, Columns> b,
                 int used, std::array<double, Columns>& x);

// Given: one sample's columns and the heights x of the first `terms`.
// Returned: the model's value there.
double ModelValue(const std::array<double, Columns>& columns, const std::array<double, Columns>& x,
                  int terms);

// Given: the mean and its heights x. Returned: the model's jump at its
//   limb, unblurred: the step's height, or a bare surface's parts at the limb.
double LimbJump(const TProfileMean& m, const std::array<double, Columns>& x);

// Given: a bare surface's mean and heights x. Returned: its brightness above its sky at
//   `inward` pixels from its limb, unblurred.
double PartsValue(const TProfileMean& m, const std::array<double, Columns>& x, double inward);
