#pragma once

#include <memory>
#include <optional>
#include <vector>

// Where the true limb lies in blurred limb profiles.
//
// Given: profiles sampled along the outward normals of one fitted outline, sample i at
//   x = start + i * step pixels (outward positive, 0 on the outline).
// Returned: the limb model fitted to their mean (below), all lengths in pixels.
// Notes: the profiles are brought to a common sky and level and averaged; the mean is fitted
//   with a step plus a square-root rise inwards (the shape of any linear limb-darkening law
//   near the limb, mu ~ sqrt(2x / R)), on a flat sky, blurred by a Gaussian of sigma
//   `Sigma_px`.
struct TEdgeModel {
    double Offset_px = 0;      // the model's limb relative to the outline, outward positive
    double OffsetError_px = 0; // one standard error of Offset_px from the fit's residuals
    double Sigma_px = 0;       // the blur
    double StepShare = 1;      // the step's share of the limb brightness 2 sigma inside
    double LambertShare = 0;   // a bare surface's L, from the heights of its two parts
    // A bare surface's other law, Minnaert's mu0^k mu^(k - 1) with k fitted in [0.5, 1.2]:
    // its exponent (0: none fits), limb and blur. The law whose single profiles fit better is
    // the limb's.
    struct {
        double Exponent = 0;
        double Offset_px = 0;
        double Sigma_px = 0;
    } Minnaert;
    int ProfilesUsed = 0;
};

// The lighting of a bare, dusty surface (Mercury, Mars) along each profile.
//
// Given: the outline's radius (pixels), the phase angle (radians), per profile the cosine of
//   its angle to the Sun and which samples read a pixel at the picture's full scale.
// Returned: (as LambertShare, for single profiles) the mean's L, or 0.
// Notes: lit by the Sun such a surface does not darken towards its limb: lit obliquely it
//   keeps a bright rim there that falls inwards faster than a square root, and would pass for
//   a sharper blur. Its brightness follows the lunar-Lambert law
//   (1 - L) mu0 + L 2 mu0 / (mu0 + mu), whose two shapes follow from the lighting along each
//   profile; the mean's limb model takes their heights (so L) instead of the step, root and
//   ramp. Single profiles take one height for both in the mean's proportion, L at most 1 (the
//   Lommel-Seeliger law); where the mean found no rim (L <= 0: a clipped rim hides it), each
//   takes both heights. The profiles keep their own levels, as the shapes do. Clipped samples
//   only bound the brightness from below; the mean leaves such profiles out while at least 8
//   others remain. In some colours and in dust the surface darkens towards its limb after
//   Minnaert's law mu0^k mu^(k - 1) instead: the mean is fitted with that law too, k learnt
//   within [0.5, 1.2], and single profiles given `Minnaert` take its one shape.
struct TBareSurface {
    double Radius_px = 0;
    double PhaseAngle_rad = 0;
    std::vector<double> SunSides;           // per profile: cosine of its angle to the Sun
    std::vector<std::vector<bool>> Clipped; // per profile and sample
    double LambertShare = 0;                // for single profiles: the mean's, or 0
    double Minnaert = 0;                    // for single profiles: Minnaert's k, or 0
};

// Given: the profiles, `start` and `step` in pixels, and `bare` for a bare surface (else null).
// Returned: the mean's limb model; nullopt when fewer than 8 profiles have a limb brighter
//   than their sky, or no model fits.
std::optional<TEdgeModel> FitEdgeModel(const std::vector<std::vector<double>>& profiles,
                                       double start, double step,
                                       const TBareSurface* bare = nullptr);

// The same limb model fitted to one profile at a time.
//
// Given: the blur `sigma_px` held fixed, the model's columns tabulated once for profiles
//   reaching +-`reach_px`; per call a profile, its `start` and `step` and the `search_px`
//   (all pixels).
// Returned: the limb's offset (pixels, outward positive) within +-`search_px` of 0, and the
//   rms misfit over the step's height (no unit); nullopt when no model with a falling step
//   fits.
// Notes: a moon or a ring in the profile shows as a large misfit.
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
