#pragma once

#include <vector>

// A blurred disk's edge as a clipped limb's profile shows it, the disk's brightness left out.
//
// Given: the blur's FWHM (pixels) and Moffat exponent beta (its 2-D profile
//   (1 + r^2 / alpha^2)^-beta; a Gaussian for an infinite beta), the limb law's exponent p, the
//   disk's radius and the span of offsets y (pixels, outward from the limb) the template must
//   cover.
// Returned: at any y, the blur's line spread applied to the disk mu^p (0 outside), with
//   mu = sqrt(1 - (1 - d / R)^2) at depth d inside: a step for p = 0, Minnaert's law at full
//   phase for p = 2k - 1, and near the limb about as any linear law.
// Notes: tabulated every `TemplateStep_px` and read linearly in between; the line spread of
//   the 2-D Moffat is (1 + x^2 / alpha^2)^(1/2 - beta), cut where it falls below a
//   thousandth of its peak.
struct TBlurShape {
    double Fwhm_px = 2;
    double Beta = 3;
};

// The template's step: the blurred edge is smooth over a tenth of a pixel, so reading it
// linearly errs far below the limb's precision.
inline constexpr double TemplateStep_px = 0.1;
// Moffat's least beta, fitted as 1 / beta from 0 (a Gaussian): at 1.5 the blur's variance
// along the limb diverges.
inline constexpr double LeastMoffatBeta = 1.6;

class TClippedEdgeTemplate {
public:
    TClippedEdgeTemplate(const TBlurShape& blur, double exponent, double radius_px, double yLow_px,
                         double yHigh_px);
    // The blurred disk's value at offset y, the disk's centre at 1.
    double At(double y) const;

private:
    double FLow = 0;
    std::vector<double> FTable;
};

// The blur's Moffat alpha for its FWHM and beta (pixels).
double MoffatAlpha(const TBlurShape& blur);
// The variance along the limb of the blur's light that falls across it (pixels^2): the
// curvature shift of a round disk's blurred edge is this over 2R.
double AlongLimbVariance(const TBlurShape& blur);
