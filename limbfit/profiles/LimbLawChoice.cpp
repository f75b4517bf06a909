#include "limbfit/profiles/LimbLawChoice.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Of two laws' median misfits: within it they fit alike, the noise and a picture's flaws
// moving a median misfit by as much.
constexpr double LawMisfitRatio = 1.5;
// Profiles, at most, that try the second law first: their median misfit is known to about a
// tenth (1.25 / sqrt 96).
constexpr std::size_t LawSample = 96;

double MedianMisfitOn(const TProfileOffsets& offsets, std::size_t stride) {
    TProfileOffsets sample;
    for (std::size_t k = 0; k < offsets.size(); k += stride) {
        sample.push_back(offsets[k]);
    }
    return MedianMisfit(sample);
}

} // namespace

TLawChoice LearnLaw(const TOutlineProfiles& across, const TEdgeModel& edge,
                    const TBareSurface& lunarBare, double reach) {
    TLawChoice lunar{ProfileOffsets(across, edge.Sigma_px, reach, &lunarBare), edge.Sigma_px,
                     std::nullopt, 0};
    if (edge.Minnaert.Exponent <= 0) {
        return lunar;
    }
    TBareSurface bare = lunarBare;
    bare.Minnaert = edge.Minnaert.Exponent;
    const double sigma = edge.Minnaert.Sigma_px;
    const std::size_t stride = (across.Profiles.size() + LawSample - 1) / LawSample;
    TProfileOffsets sample = ProfileOffsets(across, sigma, reach, &bare, stride);
    const double ratio = MedianMisfit(sample) / MedianMisfitOn(lunar.Offsets, stride);
    if (ratio < 1 / LawMisfitRatio) {
        return {stride == 1 ? std::move(sample) : ProfileOffsets(across, sigma, reach, &bare),
                sigma, std::nullopt, 0};
    }
    if (ratio < LawMisfitRatio) {
        lunar.Rival = std::move(sample);
        lunar.RivalSigma_px = sigma;
    }
    return lunar;
}

double RivalLawShift(const TOutlineProfiles& across, const TLawChoice& law, const TEllipseFit& fit,
                     const TLimbModel& model) {
    if (!law.Rival) {
        return 0;
    }
    TEllipseFit rival = fit;
    if (!FitPoints(ModelEdges(across, *law.Rival, law.RivalSigma_px), fit.Ellipse, model, rival)) {
        return 0;
    }
    return std::abs(rival.Ellipse.SemiMajor - fit.Ellipse.SemiMajor);
}
