#include "limbfit/rays/LimbGate.h"

#include "limbfit/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// 16 sectors of 24 rays, 4 samples a band: a crescent's horns span a few sectors, and each
// sector's medians take a hundred samples.
constexpr int Sectors = 16;
constexpr int RaysPerSector = 24;
constexpr int SamplesPerBand = 4;
constexpr int LeastClosedSectors = Sectors / 4; // a thin crescent's lit limb thins to nothing
// Times the sky's noise, the least step at the limb: a step on noise alone exceeds it in a
// sector's medians by chance only rarely.
constexpr double NoiseFactor = 2;
constexpr double BandBlurSigmas = 2; // from the limb to the bands: 98 % of the step
constexpr double BandGap_px = 1;     // beyond the blur's reach, for the pixel a sample reads
constexpr double Band_px = 2;        // the bands' width: within a thin crescent's lit depth
// Of the radius, the inside band at most reaches in: a small disk's band stays off its centre.
constexpr double DeepestShare = 0.7;
constexpr double Unread = std::numeric_limits<double>::quiet_NaN();

struct TBands {
    std::vector<std::vector<double>> Inside{Sectors}, Outside{Sectors};
    // Outside, between the same depths on neighbouring rays: noise, and a few steps where
    // rings, moons or the frame begin.
    std::vector<double> Differences;
};

// Brightness along rays from the centre through the fitted outline, in the picture only.
TBands SampleBands(const TLumaSampler& sampler, const TLimbFit& fit) {
    const double a = fit.Diameter_px / 2, b = a * fit.AxisRatio;
    const double turn = fit.Angle_deg * std::numbers::pi / 180;
    const double gap = BandBlurSigmas * fit.BlurSigma_px + BandGap_px;
    const double width = Band_px;
    TBands bands;
    std::vector<double> previous(SamplesPerBand, Unread), outside = previous;
    for (int k = 0; k < Sectors * RaysPerSector; ++k) {
        const double t = 2 * std::numbers::pi * (k + 0.5) / (Sectors * RaysPerSector);
        const double ex = a * std::cos(t), ey = b * std::sin(t);
        const double x = ex * std::cos(turn) - ey * std::sin(turn);
        const double y = ex * std::sin(turn) + ey * std::cos(turn);
        const double radius = std::hypot(x, y);
        for (int j = 0; j < SamplesPerBand; ++j) {
            const double depth = gap + width * j / (SamplesPerBand - 1);
            for (const double offset : {-std::min(depth, DeepestShare * radius), depth}) {
                const double scale = 1 + offset / radius;
                const double value = sampler.At(fit.CenterX + scale * x, fit.CenterY + scale * y);
                if (std::isfinite(value))
                    (offset < 0 ? bands.Inside : bands.Outside)[size_t(k / RaysPerSector)]
                        .push_back(value);
                if (offset > 0)
                    outside[size_t(j)] = value;
            }
            if (std::isfinite(outside[size_t(j)] - previous[size_t(j)]))
                bands.Differences.push_back(outside[size_t(j)] - previous[size_t(j)]);
        }
        previous.swap(outside);
    }
    return bands;
}

// The robust spread of the differences, each of two samples' noise: smooth light beside
// the body (Saturn's rings, a sky gradient) does not count, as it would in the spread of the
// samples themselves.
double SkyNoise(const TBands& bands) {
    if (bands.Differences.empty())
        return 0;
    return RobustSigma(bands.Differences) / std::numbers::sqrt2;
}

} // namespace

bool LimbReportable(const TLumaSampler& sampler, const TLimbFit& fit) {
    if (!(fit.DiameterError_px > 0) || !std::isfinite(fit.DiameterError_px) ||
        !(fit.Diameter_px > 0))
        return false;
    const TBands bands = SampleBands(sampler, fit);
    const double least = NoiseFactor * SkyNoise(bands);
    int closed = 0;
    for (size_t s = 0; s < size_t(Sectors); ++s) {
        if (bands.Inside[s].empty() || bands.Outside[s].empty())
            continue;
        const double step = UpperMedian(bands.Inside[s]) - UpperMedian(bands.Outside[s]);
        closed += step > least && step > 0;
    }
    return closed >= LeastClosedSectors;
}
