#pragma once

#include "limbfit/edge/EdgeModel.h"

#include <optional>
#include <vector>

// A limb clipped at the full scale in every colour, placed from the unclipped outer part of
// its profiles.
//
// Given: profiles along the outward normals of one outline (sample i at start + i * step
//   pixels, outward positive), which of their samples read a pixel at the full scale, and the
//   outline's radius (pixels).
// Returned: the limb on each profile and the blur shared by all, or nullopt by the rule below.
// Notes: the mean profile is fitted with a disk of unknown brightness and limb law mu^p
//   blurred by a Moffat line spread of fitted width and shape (Gaussian in the limit), on a
//   flat sky, its clipped samples only bounding it from below; each profile then takes that
//   edge with its own sky and limb. The standard error of the mean's limb comes from the
//   fit's covariance, so it carries the trade between brightness, law, blur and place that an
//   edge seen in its outer part alone leaves. No result where the mean is clipped below
//   `MinimumVisibleShare` of the blurred limb's own level, or where that error exceeds
//   `MaximumOffsetError` blur sigmas: the picture cannot tell the limb's place then.
struct TClippedLimb {
    std::vector<std::optional<TEdgeOffset>> Offsets; // per profile, outward positive
    double Offset_px = 0;                            // the mean profile's limb
    double OffsetError_px = 0;    // one standard error of it, from the fit's covariance
    double Sigma_px = 0;          // the Gaussian sigma of the blur's FWHM
    double CurvatureSigma_px = 0; // the blur's spread along the limb, for sigma^2 / 2R
    double MoffatBeta = 0;        // the fitted shape
    double Exponent = 0;          // the limb law's p
    double VisibleShare = 0;      // the lowest level clipped, over the blurred limb's level
};

// Half the blurred limb's level: an edge seen below it leaves its brightness, law and blur
// free to trade with its place.
inline constexpr double MinimumVisibleShare = 0.5;
// Half a blur sigma: a limb placed less closely is no better than the clipped plateau's guess.
inline constexpr double MaximumOffsetError = 0.5;

std::optional<TClippedLimb> FitClippedLimb(const std::vector<std::vector<double>>& profiles,
                                           const std::vector<std::vector<bool>>& clipped,
                                           double start, double step, double radius_px);
