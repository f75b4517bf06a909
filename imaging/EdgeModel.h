#pragma once

#include <memory>
#include <optional>
#include <vector>

// Where the true limb lies in blurred limb profiles. Every profile is sampled along the
// outward normal of one fitted outline, sample i at x = start + i * step pixels (outward
// positive, 0 on the outline). The profiles are brought to a common sky and level and
// averaged; the mean is fitted with a limb model: a step plus a square-root rise inwards
// (the shape of any linear limb-darkening law near the limb, mu ~ sqrt(2 x / R)), on a flat
// sky, blurred by a Gaussian of sigma `Sigma_px`.
struct TEdgeModel {
    double Offset_px = 0;      // the model's limb relative to the outline, outward positive
    double OffsetError_px = 0; // one standard error of Offset_px from the fit's residuals
    double Sigma_px = 0;       // the blur
    double StepShare = 1;      // the step's share of the limb brightness 2 sigma inside
    double LambertShare = 0;   // a bare surface's L, from the heights of its two parts
    int ProfilesUsed = 0;
};

// A bare, dusty surface (Mercury, Mars) lit by the Sun does not darken towards its limb: lit
// obliquely it keeps a bright rim there that falls inwards faster than a square root, and
// would pass for a sharper blur. Its brightness follows the lunar-Lambert law
// (1 - L) mu0 + L 2 mu0 / (mu0 + mu), whose two shapes follow from the lighting along each
// profile; the mean's limb model takes their heights (so L) instead of the step, root and
// ramp. Single profiles take one height for both in the mean's proportion, L at most 1 (the
// Lommel-Seeliger law); where the mean found no rim (L <= 0: a clipped rim hides it), each
// takes both heights. The profiles keep their own levels, as the shapes do. Samples that read
// a pixel at the picture's full scale only bound the brightness from below; the mean leaves
// such profiles out while at least 8 others remain.
struct TBareSurface {
    double Radius_px = 0;
    double PhaseAngle_rad = 0;
    std::vector<double> SunSides;           // per profile: cosine of its angle to the Sun
    std::vector<std::vector<bool>> Clipped; // per profile and sample
    double LambertShare = 0;                // for single profiles: the mean's, or 0
};

// nullopt when fewer than 8 profiles have a limb brighter than their sky, or no model fits.
std::optional<TEdgeModel> FitEdgeModel(const std::vector<std::vector<double>>& profiles,
                                       double start, double step,
                                       const TBareSurface* bare = nullptr);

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
    // The same for profile `k` of a bare surface, with its own shapes.
    std::optional<TEdgeOffset> FitBare(const std::vector<double>& profile, double start,
                                       double step, double search_px, const TBareSurface& bare,
                                       std::size_t k) const;

private:
    double FSigma;
    std::shared_ptr<const TColumnTable> FTable;
};
