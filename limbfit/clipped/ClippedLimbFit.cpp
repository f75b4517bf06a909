#include "limbfit/clipped/ClippedLimbFit.h"

#include "limbfit/Statistics.h"
#include "limbfit/clipped/ClippedLimb.h"
#include "limbfit/error/LimbError.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Blur sigmas inside the steepest fall: a blurred step reaches 98 % of its height there, so
// clipping within it hides the limb's shape.
constexpr double ClippedLimbDepth = 2;
// Of a profile's inside beyond that depth, clipped in the median profile: most of it, an
// overexposed disk rather than a clipped rim.
constexpr double OverexposedShare = 0.5;
// A clipped limb's profiles reach this many times the reach outwards: the blur's tail there
// is all that places the limb, and a Moffat's wings reach far.
constexpr double ClippedOuterReach = 2;
// Of the diameter: a clipped limb placed less closely is reported as clipped, three times the
// largest error the fit aims at (0.5 %).
constexpr double ClippedMaximumError = 0.015;

} // namespace

bool LimbClipped(const TOutlineProfiles& across, double sigma, bool bare) {
    std::vector<double> depths, insideShares;
    const double limb = ClippedLimbDepth * sigma;
    for (std::size_t k = 0; k < across.Profiles.size(); ++k) {
        double depth = INFINITY;
        int inside = 0, clippedInside = 0;
        for (std::size_t i = 0; i < across.Clipped[k].size(); ++i) {
            const double x = across.Rays[k].Start + double(i) * SampleStep_px;
            if (across.Clipped[k][i]) {
                depth = std::min(depth, -x);
            }
            if (x < -limb) {
                ++inside;
                clippedInside += across.Clipped[k][i];
            }
        }
        depths.push_back(depth);
        insideShares.push_back(inside > 0 ? double(clippedInside) / inside : 0.0);
    }
    if (depths.empty()) {
        return false;
    }
    const bool overexposed = UpperMedian(insideShares) > OverexposedShare;
    const bool atTheLimb = UpperMedian(depths) < limb;
    return bare ? atTheLimb && overexposed : atTheLimb || overexposed;
}

std::optional<TLimbFit> FitClippedPart(const TLumaSampler& sampler, const TLimbModel& model,
                                       const TEllipse& start, const TLimbPoints& limb,
                                       TEllipseFit fit, double reach, TLimbPart part,
                                       TLimbNoFit& why) {
    why = TLimbNoFit::Clipped;
    const TOutlineProfiles across =
        InlierProfiles(sampler, limb, fit, reach, ClippedOuterReach * reach);
    const auto clipped = across.Profiles.empty()
                             ? std::nullopt
                             : FitClippedLimb(across.Profiles, across.Clipped, -reach,
                                              SampleStep_px, fit.Ellipse.SemiMajor);
    if (!clipped) {
        return std::nullopt;
    }
    const double sigma = clipped->Sigma_px;
    const double steepestSemiMajor = fit.Ellipse.SemiMajor;
    const TLimbPoints edges = ModelEdges(across, clipped->Offsets, clipped->CurvatureSigma_px);
    if (!FitPoints(edges, fit.Ellipse, model, fit) || !Plausible(fit.Ellipse, start) ||
        !FollowsTheLimb(fit, sigma)) {
        return std::nullopt;
    }
    TLimbFit result = ClippedLimbResult(fit, StatisticalVariance(edges, fit, model, sigma), sigma,
                                        steepestSemiMajor, DarkLimbDoubt(model, fit.Ellipse, part),
                                        clipped->OffsetError_px);
    if (result.DiameterError_px > ClippedMaximumError * result.Diameter_px) {
        return std::nullopt;
    }
    return result;
}
