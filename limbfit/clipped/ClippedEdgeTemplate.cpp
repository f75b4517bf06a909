#include "limbfit/clipped/ClippedEdgeTemplate.h"

#include "limbfit/Statistics.h"

#include <algorithm>
#include <cmath>

namespace {

// Of the line spread's peak, where it is cut: a thousandth lies under any profile's noise.
constexpr double SpreadCut = 1e-3;
// The cut's farthest reach, for a Moffat of low beta: the clipped profiles reach twice 3 sigmas
// and a margin of the largest blur outwards, some 40 px.
constexpr double SpreadReachMax_px = 40;

// The line spread at x (pixels) relative to its peak, and where it falls to SpreadCut.
double SpreadAt(const TBlurShape& blur, double x) {
    if (std::isinf(blur.Beta)) {
        const double u = x * FwhmPerSigma / blur.Fwhm_px;
        return std::exp(-0.5 * u * u);
    }
    const double u = x / MoffatAlpha(blur);
    return std::pow(1 + u * u, 0.5 - std::max(blur.Beta, LeastMoffatBeta));
}

double SpreadReach(const TBlurShape& blur) {
    if (std::isinf(blur.Beta)) {
        return blur.Fwhm_px / FwhmPerSigma * std::sqrt(-2 * std::log(SpreadCut));
    }
    const double power = 0.5 - std::max(blur.Beta, LeastMoffatBeta);
    return MoffatAlpha(blur) * std::sqrt(std::pow(SpreadCut, 1 / power) - 1);
}

// The line spread at (n + 1/2) steps for n in [-N - 1, N], normalised to a sum of one step.
std::vector<double> LineSpread(const TBlurShape& blur, int& halfCount) {
    halfCount = int(std::ceil(std::min(SpreadReach(blur), SpreadReachMax_px) / TemplateStep_px));
    std::vector<double> spread;
    double sum = 0;
    for (int n = -halfCount - 1; n <= halfCount; ++n) {
        spread.push_back(SpreadAt(blur, (n + 0.5) * TemplateStep_px));
        sum += spread.back();
    }
    for (double& value : spread) {
        value /= sum;
    }
    return spread;
}

double Mu(double depth, double radius) {
    const double d = std::min(depth / radius, 1.0);
    return std::sqrt(std::max(0.0, 2 * d - d * d));
}

} // namespace

double MoffatAlpha(const TBlurShape& blur) {
    const double beta = std::max(blur.Beta, LeastMoffatBeta);
    return blur.Fwhm_px / (2 * std::sqrt(std::pow(2.0, 1 / beta) - 1));
}

double AlongLimbVariance(const TBlurShape& blur) {
    if (std::isinf(blur.Beta)) {
        return std::pow(blur.Fwhm_px / FwhmPerSigma, 2);
    }
    const double alpha = MoffatAlpha(blur);
    return alpha * alpha / (2 * std::max(blur.Beta, LeastMoffatBeta) - 3);
}

TClippedEdgeTemplate::TClippedEdgeTemplate(const TBlurShape& blur, double exponent,
                                           double radius_px, double yLow_px, double yHigh_px) {
    int n = 0;
    const std::vector<double> spread = LineSpread(blur, n);
    const int kLow = int(std::floor(yLow_px / TemplateStep_px)) - 1;
    const int kHigh = int(std::ceil(yHigh_px / TemplateStep_px)) + 1;
    FLow = kLow * TemplateStep_px;
    // Disk cells at depth (j + 1/2) steps; cell j and offset k meet at spread index k + j.
    const int cells = n - kLow + 2;
    std::vector<double> disk(std::max(cells, 0));
    for (int j = 0; j < cells; ++j) {
        disk[j] = std::pow(Mu((j + 0.5) * TemplateStep_px, radius_px), exponent);
    }
    for (int k = kLow; k <= kHigh; ++k) {
        double value = 0;
        for (int j = std::max(0, -n - 1 - k); j < cells && k + j <= n; ++j) {
            value += spread[k + j + n + 1] * disk[j];
        }
        FTable.push_back(value);
    }
}

double TClippedEdgeTemplate::At(double y) const {
    const std::vector<double>& table = FTable;
    const double at = (y - FLow) / TemplateStep_px;
    if (at <= 0) {
        return table.front();
    }
    const auto k = std::size_t(at);
    if (k + 1 >= table.size()) {
        return table.back();
    }
    const double f = at - double(k);
    return table[k] + f * (table[k + 1] - table[k]);
}
