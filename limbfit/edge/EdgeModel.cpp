#include "limbfit/edge/EdgeModel.h"

#include "limbfit/ParallelSlots.h"
#include "limbfit/edge/BareSurfaceLight.h"
#include "limbfit/edge/EdgeModelFit.h"
#include "limbfit/edge/EdgeModelMean.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Minnaert's exponent k of a bare surface, from flat (0.5, no darkening at full phase) to
// beyond Lambert's law (1): the range measured on the rocky planets across the spectrum.
constexpr double MinnaertLow = 0.5;
constexpr double MinnaertHigh = 1.2;
// The exponent's first steps, a tenth: eight fits over the range, then halved about the best
// down to a hundredth, where its limb moves by about 0.01 px.
constexpr double MinnaertStep = 0.1;
constexpr double MinnaertFinest = 0.01;
// Coarse blur steps searched each way about the lunar-Lambert blur: the laws differ in the
// rim's shape, which trades with the blur by a step or two.
constexpr int LawSigmaSteps = 2;
// Searched about the lunar-Lambert limb: the two laws' limbs differ by up to 1.3 % of the
// diameter, under a pixel on the rendered disks.
constexpr double LawOffsetReach_px = 1.5;
// Profiles, at most, whose sides to the Sun shape the law: their trimmed mean settles long
// before the 720 rays of a large disk.
constexpr std::size_t LawSides = 96;
// A grid's last step may fall a rounding short of its end, and a halving just above it.
constexpr double GridRounding = 1e-9;
constexpr double HalvingRounding = 0.999;

TProfileMean SingleProfile(const std::vector<double>& profile, double start, double step) {
    TProfileMean single;
    single.Y = profile;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        single.X.push_back(start + double(i) * step);
    }
    return single;
}

// One limb law fitted to the mean: its exponent (0 for lunar-Lambert), profile and fit.
struct TLawFit {
    double Minnaert = 0;
    TProfileMean Mean;
    TModelFit Fit;
};

// The mean fitted with Minnaert's law of exponent k, its limb searched about the lunar-Lambert
// law's, at its blur or with the blur searched about it too. The law's shape is averaged over
// a sample of the profiles' sides to the Sun.
TLawFit FitMinnaert(const TProfileMean& lunar, const std::vector<double>& sunSides,
                    const TBareSurface& bare, double k, const TModelFit& near, bool freeBlur) {
    TLawFit law{k, lunar, {}};
    law.Mean.Parts.clear();
    SetBareParts(law.Mean, MeanParts(bare, sunSides, lunar.PartsDepth, k));
    const double reach = freeBlur ? LawSigmaSteps * CoarseSigmaStep_px : 0.0;
    const double sigmaStep = freeBlur ? CoarseSigmaStep_px : 0.0;
    const TModelFit coarse =
        SearchGrid(law.Mean, near.Offset - LawOffsetReach_px, near.Offset + LawOffsetReach_px,
                   CoarseOffsetStep_px, std::max(SigmaMin_px, near.Sigma - reach),
                   std::min(SigmaMax_px, near.Sigma + reach), freeBlur ? sigmaStep : 1.0);
    law.Fit = Refine(law.Mean, coarse, sigmaStep, nullptr);
    return law;
}

// Minnaert's law that fits the mean best, its exponent within the physical bounds: the
// coarse steps of the exponent at the lunar-Lambert law's blur, the finer ones with their own.
TLawFit BestMinnaert(const TLawFit& lunar, const TBareSurface& bare) {
    std::vector<double> sides;
    const std::size_t stride = (lunar.Mean.SunSides.size() + LawSides - 1) / LawSides;
    for (std::size_t k = 0; k < lunar.Mean.SunSides.size(); k += stride) {
        sides.push_back(lunar.Mean.SunSides[k]);
    }
    // The exponents' fits on every core, in the exponents' order.
    const auto fitEach = [&](const std::vector<double>& exponents, bool freeBlur) {
        std::vector<TLawFit> laws(exponents.size());
        ForEachSlot(exponents.size(), [&](std::size_t i) {
            laws[i] = FitMinnaert(lunar.Mean, sides, bare, exponents[i], lunar.Fit, freeBlur);
        });
        return laws;
    };
    std::vector<double> coarse;
    for (double k = MinnaertLow; k <= MinnaertHigh + GridRounding; k += MinnaertStep) {
        coarse.push_back(k);
    }
    std::vector<TLawFit> laws = fitEach(coarse, false);
    const auto byMisfit = [](const TLawFit& a, const TLawFit& b) { return a.Fit.Sse < b.Fit.Sse; };
    laws = fitEach({std::min_element(laws.begin(), laws.end(), byMisfit)->Minnaert}, true);
    for (double step = MinnaertStep / 2; step > MinnaertFinest * HalvingRounding; step /= 2) {
        const double bestK = std::min_element(laws.begin(), laws.end(), byMisfit)->Minnaert;
        std::vector<double> finer;
        for (const double k : {bestK - step, bestK + step}) {
            if (k >= MinnaertLow && k <= MinnaertHigh) {
                finer.push_back(k);
            }
        }
        for (TLawFit& law : fitEach(finer, true)) {
            laws.push_back(std::move(law));
        }
    }
    return *std::min_element(laws.begin(), laws.end(), byMisfit);
}

} // namespace

std::optional<TEdgeModel> FitEdgeModel(const std::vector<std::vector<double>>& profiles,
                                       double start, double step, const TBareSurface* bare) {
    TLawFit law{0, MeanProfile(profiles, start, step, bare), {}};
    if (law.Mean.Used < MinimumProfiles || law.Mean.X.size() < 8) {
        return std::nullopt;
    }
    const TModelFit coarse =
        SearchGrid(law.Mean, -OffsetReach_px, OffsetReach_px, CoarseOffsetStep_px, SigmaMin_px,
                   SigmaMax_px, CoarseSigmaStep_px);
    law.Fit = Refine(law.Mean, coarse, CoarseSigmaStep_px, nullptr);
    if (!std::isfinite(law.Fit.Sse)) {
        return std::nullopt;
    }
    const TModelFit& fit = law.Fit;
    TEdgeModel model;
    model.Offset_px = fit.Offset;
    model.OffsetError_px = OffsetError(law.Mean, fit, FinestOffsetStep_px);
    model.Sigma_px = fit.Sigma;
    model.StepShare = StepShare(law.Mean, fit);
    if (bare) {
        const double rim = fit.Coefficients[1];
        model.LambertShare = rim / (rim + fit.Coefficients[2]);
        const TLawFit minnaert = BestMinnaert(law, *bare);
        if (std::isfinite(minnaert.Fit.Sse)) {
            model.Minnaert = {minnaert.Minnaert, minnaert.Fit.Offset, minnaert.Fit.Sigma};
        }
    }
    model.ProfilesUsed = law.Mean.Used;
    return model;
}

TEdgeOffsetFitter::TEdgeOffsetFitter(double sigma_px, double reach_px)
    : FSigma(sigma_px), FTable(std::make_shared<TColumnTable>(sigma_px, 2 * reach_px + 1)) {}

std::optional<TEdgeOffset> TEdgeOffsetFitter::Fit(const std::vector<double>& profile, double start,
                                                  double step, double search_px) const {
    return FitOffset(SingleProfile(profile, start, step), FSigma, search_px, FTable.get());
}

std::optional<TEdgeOffset> TEdgeOffsetFitter::FitBare(const std::vector<double>& profile,
                                                      double start, double step, double search_px,
                                                      const TBareSurface& bare,
                                                      std::size_t k) const {
    TProfileMean single = SingleProfile(profile, start, step);
    single.Floor = bare.Clipped[k];
    if (bare.Minnaert > 0) {
        SetBareParts(single, BareParts(bare, bare.SunSides[k], search_px - start, bare.Minnaert));
        return FitOffset(single, FSigma, search_px, nullptr);
    }
    auto parts = BareParts(bare, bare.SunSides[k], search_px - start);
    std::vector<double>& rim = parts[0];
    const std::vector<double>& lit = parts[1];
    if (bare.LambertShare > 0) {
        const double share = std::min(bare.LambertShare, 1.0);
        for (std::size_t j = 0; j < rim.size(); ++j) {
            rim[j] = share * rim[j] + (1 - share) * lit[j];
        }
        SetBareParts(single, {rim});
    } else {
        SetBareParts(single, {rim, lit});
    }
    return FitOffset(single, FSigma, search_px, nullptr);
}
