#include "limbfit/edge/EdgeModelMean.h"

#include "limbfit/Statistics.h"
#include "limbfit/edge/BareSurfaceLight.h"
#include "limbfit/edge/BlurredShapes.h"

#include <algorithm>
#include <cmath>

namespace {

// Of a profile, at each end, for its sky and level: its outer and inner quarters lie beyond
// the blur's reach on either side of the limb.
constexpr double QuarterShare = 0.25;
// Of the profiles, at each end, left out of the mean: a fifth of the rays may cross a moon,
// a ring or a speck.
constexpr double TrimShare = 0.2;

struct TProfileScale {
    double Sky = 0;
    double Level = 0;
};

// The profile's sky from its outer quarter, its level from its inner quarter; a bare
// surface's from its brightest sample inside the sky, as its light may end at a terminator.
// A clipped sample counts as the brightest, which it is.
TProfileScale ScaleOf(const std::vector<double>& p, const std::vector<bool>* clipped) {
    const auto quarter =
        static_cast<std::ptrdiff_t>(std::max<double>(1, double(p.size()) * QuarterShare));
    const double sky = UpperMedian({p.end() - quarter, p.end()});
    if (!clipped) {
        return {sky, UpperMedian({p.begin(), p.begin() + quarter})};
    }
    double level = -INFINITY;
    for (std::size_t i = 0; i + static_cast<std::size_t>(quarter) < p.size(); ++i) {
        level = std::max(level, (*clipped)[i] ? INFINITY : p[i]);
    }
    return {sky, level};
}

bool AnyClipped(const std::vector<bool>& clipped) {
    return std::find(clipped.begin(), clipped.end(), true) != clipped.end();
}

int UnclippedProfiles(const TBareSurface& bare) {
    return int(std::count_if(bare.Clipped.begin(), bare.Clipped.end(),
                             [](const std::vector<bool>& c) { return !AnyClipped(c); }));
}

} // namespace

double TrimmedMean(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto trim = static_cast<std::size_t>(double(values.size()) * TrimShare);
    double sum = 0;
    for (std::size_t i = trim; i < values.size() - trim; ++i) {
        sum += values[i];
    }
    return sum / double(values.size() - 2 * trim);
}

void SetBareParts(TProfileMean& m, std::vector<std::vector<double>> parts) {
    m.Terms = 1 + int(parts.size());
    for (std::vector<double>& part : parts) {
        m.Parts.push_back(std::make_shared<TBlurredShape>(std::move(part)));
    }
}

namespace {

// The profiles' samples over their sky (a bare surface's unscaled, with its levels), sample by
// sample, and where any of them is clipped.
struct TScaledSamples {
    std::vector<std::vector<double>> Samples;
    std::vector<bool> Floor;
    std::vector<double> Levels, SunSides;
    int Used = 0;
};

TScaledSamples ScaledSamples(const std::vector<std::vector<double>>& profiles,
                             const TBareSurface* bare) {
    const std::size_t n = profiles.front().size();
    TScaledSamples scaled;
    scaled.Samples.resize(n);
    scaled.Floor.assign(n, false);
    const bool unclippedOnly = bare && UnclippedProfiles(*bare) >= MinimumProfiles;
    for (std::size_t k = 0; k < profiles.size(); ++k) {
        const std::vector<double>& p = profiles[k];
        const std::vector<bool>* clipped = bare ? &bare->Clipped[k] : nullptr;
        if (unclippedOnly && AnyClipped(*clipped)) {
            continue;
        }
        const TProfileScale scale = p.size() == n ? ScaleOf(p, clipped) : TProfileScale{};
        if (!(scale.Level > scale.Sky)) {
            continue;
        }
        const double height = bare ? 1.0 : scale.Level - scale.Sky;
        for (std::size_t i = 0; i < n; ++i) {
            scaled.Samples[i].push_back((p[i] - scale.Sky) / height);
            scaled.Floor[i] = scaled.Floor[i] || (clipped && (*clipped)[i]);
        }
        if (bare) {
            scaled.Levels.push_back(scale.Level - scale.Sky);
            scaled.SunSides.push_back(bare->SunSides[k]);
        }
        ++scaled.Used;
    }
    return scaled;
}

} // namespace

TProfileMean MeanProfile(const std::vector<std::vector<double>>& profiles, double start,
                         double step, const TBareSurface* bare) {
    TProfileMean mean;
    if (profiles.empty()) {
        return mean;
    }
    TScaledSamples scaled = ScaledSamples(profiles, bare);
    mean.Used = scaled.Used;
    if (mean.Used == 0) {
        return mean;
    }
    std::vector<double>& levels = scaled.Levels;
    std::erase_if(levels, [](double v) { return !std::isfinite(v); });
    const double common = levels.empty() ? 1.0 : UpperMedian(levels);
    for (std::size_t i = 0; i < scaled.Samples.size(); ++i) {
        mean.Y.push_back(TrimmedMean(scaled.Samples[i]) / common);
        mean.X.push_back(start + double(i) * step);
    }
    if (bare) {
        mean.Floor = scaled.Floor;
        mean.SunSides = scaled.SunSides;
        mean.PartsDepth = OffsetReach_px - start;
        SetBareParts(mean, MeanParts(*bare, mean.SunSides, mean.PartsDepth));
    }
    return mean;
}
