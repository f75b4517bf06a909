#include "limbfit/clipped/ClippedLimb.h"

#include "limbfit/Statistics.h"
#include "limbfit/clipped/ClippedEdgeTemplate.h"
#include "limbfit/clipped/ClippedProfileFit.h"

#include <algorithm>
#include <cmath>

namespace {

// The outermost part of each profile, for its own sky: the profiles reach twice the blur's
// reach outwards, so these pixels lie beyond the edge's light.
constexpr double SkySpan_px = 2;

// Each profile less its own sky, averaged; a sample of the mean is a lower bound where any
// profile's is (a mean of values and lower bounds only bounds the mean from below).
TMeanProfile MeanOf(const std::vector<std::vector<double>>& profiles,
                    const std::vector<std::vector<bool>>& clipped, double step) {
    TMeanProfile mean;
    const std::size_t length = profiles.front().size();
    mean.Values.assign(length, 0);
    mean.Clipped.assign(length, false);
    const auto skyCount = std::clamp<std::size_t>(std::size_t(SkySpan_px / step), 1, length);
    for (std::size_t k = 0; k < profiles.size(); ++k) {
        const double sky = UpperMedian({profiles[k].end() - long(skyCount), profiles[k].end()});
        for (std::size_t i = 0; i < length; ++i) {
            mean.Values[i] += (profiles[k][i] - sky) / double(profiles.size());
            mean.Clipped[i] = mean.Clipped[i] || clipped[k][i];
        }
    }
    return mean;
}

// The lowest level the mean is clipped at, over the fitted blurred limb's own level: where
// it is small the profiles show only the foot of the edge.
double VisibleShare(const TMeanProfile& mean, const TEdgeFitResult& fit) {
    double level = INFINITY;
    for (std::size_t i = 0; i < mean.Values.size(); ++i) {
        if (mean.Clipped[i]) {
            level = std::min(level, mean.Values[i] - fit.Levels.Sky);
        }
    }
    return fit.LimbLevel > 0 ? level / fit.LimbLevel : 0.0;
}

} // namespace

std::optional<TClippedLimb> FitClippedLimb(const std::vector<std::vector<double>>& profiles,
                                           const std::vector<std::vector<bool>>& clipped,
                                           double start, double step, double radius_px) {
    if (profiles.empty() || profiles.size() != clipped.size()) {
        return std::nullopt;
    }
    const TMeanProfile mean = MeanOf(profiles, clipped, step);
    const auto fit = FitMeanEdge(mean, start, step, radius_px);
    if (!fit) {
        return std::nullopt;
    }
    TClippedLimb limb;
    limb.Offset_px = fit->Offset_px;
    limb.OffsetError_px = fit->OffsetError_px;
    limb.Sigma_px = fit->Blur.Fwhm_px / FwhmPerSigma;
    limb.CurvatureSigma_px = std::sqrt(AlongLimbVariance(fit->Blur));
    limb.MoffatBeta = fit->Blur.Beta;
    limb.Exponent = fit->Exponent;
    limb.VisibleShare = VisibleShare(mean, *fit);
    if (limb.VisibleShare < MinimumVisibleShare ||
        limb.OffsetError_px > MaximumOffsetError * limb.Sigma_px) {
        return std::nullopt;
    }
    limb.Offsets = ProfileLimbs(profiles, clipped, start, step, *fit);
    return limb;
}
