#pragma once

#include <memory>
#include <optional>
#include <vector>

// Where the true limb lies in blurred limb profiles. Every profile is sampled along the
// outward normal of one fitted outline, sample i at x = start + i * step pixels (outward
// positive, 0 on the outline). The profiles are brought to a common sky and level and
// averaged; the mean is fitted with a limb model: a step plus a square-root rise inwards
// (the shape of any linear limb-darkening law near the limb, mu ~ sqrt(2 x / R)), on a flat
// sky, blurred by a Gaussian of sigma `Sigma_px`. With `rim` the mean also takes the next power
// of the square root: a bare surface lit obliquely keeps a bright rim at its limb whose fall
// inwards is steeper than the square root alone, and would otherwise pass for a sharper blur.
struct TEdgeModel {
    double Offset_px = 0;      // the model's limb relative to the outline, outward positive
    double OffsetError_px = 0; // one standard error of Offset_px from the fit's residuals
    double Sigma_px = 0;       // the blur
    double StepShare = 1;      // the step's share of the limb brightness 2 sigma inside
    int ProfilesUsed = 0;
};

// nullopt when fewer than 8 profiles have a limb brighter than their sky, or no model fits.
std::optional<TEdgeModel> FitEdgeModel(const std::vector<std::vector<double>>& profiles,
                                       double start, double step, bool rim = false);

// The same limb model fitted to one profile at a time with the blur held at `sigma_px`, its
// columns tabulated once for profiles reaching +-`reach_px`: the limb's offset (pixels,
// outward positive) within +-`search_px` of 0, and the rms misfit over the step's height (a
// moon or a ring in the profile shows as a large misfit); nullopt when no model with a
// falling step fits.
struct TEdgeOffset {
    double Offset_px = 0;
    double Misfit = 0;
};

class TColumnTable;

class TEdgeOffsetFitter {
public:
    TEdgeOffsetFitter(double sigma_px, double reach_px);
    std::optional<TEdgeOffset> Fit(const std::vector<double>& profile, double start, double step,
                                   double search_px) const;

private:
    double FSigma;
    std::shared_ptr<const TColumnTable> FTable;
};
