#include "limbfit/edge/BareSurfaceLight.h"

#include "limbfit/edge/BlurredShapes.h"
#include "limbfit/edge/EdgeModelMean.h"

#include <algorithm>
#include <cmath>

namespace {

// Lunar-Lambert's parts at `inward` pixels from the limb of a sphere of `radius`: the rim
// 2 mu0 / (mu0 + mu) and the lit part mu0, 0 past the terminator. There
// mu = sqrt(1 - rho^2), mu0 = rho sin(i) s + mu cos(i), with rho the distance from the centre
// in radii, i the phase angle and s the cosine of the profile's angle to the Sun.
struct TLunarParts {
    double Rim = 0;
    double Lit = 0;
};

struct TLighting {
    double Mu = 0;
    double Mu0 = 0;
};

TLighting LightingAt(double inward, double radius, double sunSide, double phase) {
    const double rho = std::max(0.0, 1 - inward / radius);
    const double mu = std::sqrt(1 - rho * rho);
    return {mu, rho * std::sin(phase) * sunSide + mu * std::cos(phase)};
}

TLunarParts LunarParts(double inward, double radius, double sunSide, double phase) {
    const auto [mu, mu0] = LightingAt(inward, radius, sunSide, phase);
    if (mu0 <= 0) {
        return {};
    }
    return {2 * mu0 / (mu0 + mu), mu0};
}

// Minnaert's law mu0^k mu^(k - 1), 0 past the terminator.
double MinnaertPart(double inward, double radius, double sunSide, double phase, double k) {
    const auto [mu, mu0] = LightingAt(inward, radius, sunSide, phase);
    return mu0 > 0 ? std::pow(mu0, k) * std::pow(mu, k - 1) : 0.0;
}

} // namespace

std::vector<std::vector<double>> BareParts(const TBareSurface& bare, double sunSide, double depth,
                                           double minnaert) {
    std::vector<std::vector<double>> parts(minnaert > 0 ? 1 : 2);
    const auto count = static_cast<std::size_t>(depth / ShapeStep_px) + 1;
    for (std::size_t j = 0; j < count; ++j) {
        const double inward = (double(j) + 0.5) * ShapeStep_px;
        if (minnaert > 0) {
            parts[0].push_back(
                MinnaertPart(inward, bare.Radius_px, sunSide, bare.PhaseAngle_rad, minnaert));
            continue;
        }
        const TLunarParts p = LunarParts(inward, bare.Radius_px, sunSide, bare.PhaseAngle_rad);
        parts[0].push_back(p.Rim);
        parts[1].push_back(p.Lit);
    }
    return parts;
}

std::vector<std::vector<double>> MeanParts(const TBareSurface& bare,
                                           const std::vector<double>& sunSides, double depth,
                                           double minnaert) {
    std::vector<std::vector<std::vector<double>>> each;
    for (double sunSide : sunSides) {
        each.push_back(BareParts(bare, sunSide, depth, minnaert));
    }
    std::vector<std::vector<double>> mean(each.front().size());
    for (std::size_t part = 0; part < mean.size(); ++part) {
        for (std::size_t j = 0; j < each.front()[part].size(); ++j) {
            std::vector<double> values;
            for (const auto& parts : each) {
                values.push_back(parts[part][j]);
            }
            mean[part].push_back(TrimmedMean(std::move(values)));
        }
    }
    return mean;
}
