#include "limbfit/edge/BlurredShapes.h"

#include "limbfit/edge/OrderedConvolution.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The blurred power for sigma 1, S1(t) = integral of G(t - s) s^p ds over s >= 0, tabulated
// once per power; S(t; sigma) = sigma^p S1(t / sigma).
// In sigmas: the blurred root is smooth over a fiftieth, its Gaussian tail beyond 8 outside
// under 1e-14, and 80 inside it is the root itself to 2e-5 of its value.
constexpr double TableStep = 0.02;
constexpr double TableLow = -8.0;
constexpr double TableHigh = 80.0;
// The square root: any linear limb-darkening law near the limb, mu ~ sqrt(2x / R).
constexpr double RootPower = 0.5;

std::vector<double> BlurredPowerTable(double power) {
    const int n = int((TableHigh - TableLow) / TableStep) + 1;
    std::vector<double> s(static_cast<std::size_t>(n));
    const double norm = TableStep / std::sqrt(2 * std::numbers::pi);
    for (int i = 0; i < n; ++i) {
        const double t = TableLow + i * TableStep;
        double sum = 0;
        for (double tau = std::max(0.0, t - KernelReach) + TableStep / 2; tau < t + KernelReach;
             tau += TableStep) {
            sum += std::exp(-0.5 * (t - tau) * (t - tau)) * std::pow(tau, power);
        }
        s[static_cast<std::size_t>(i)] = sum * norm;
    }
    return s;
}

double BlurredPower(const std::vector<double>& table, double power, double t, double sigma) {
    const double u = t / sigma;
    if (u <= TableLow) {
        return 0;
    }
    if (u >= TableHigh) {
        return std::pow(sigma * u, power);
    }
    const double position = (u - TableLow) / TableStep;
    const auto i = static_cast<std::size_t>(position);
    const double f = position - double(i);
    const double value = i + 1 < table.size() ? table[i] * (1 - f) + table[i + 1] * f : table[i];
    return std::pow(sigma, power) * value;
}

} // namespace

double BlurredRoot(double t, double sigma) {
    static const std::vector<double> table = BlurredPowerTable(RootPower);
    return BlurredPower(table, RootPower, t, sigma);
}

TBlurredShape::TBlurredShape(std::vector<double> values) : FValues(std::move(values)) {}

double TBlurredShape::ValueAt(double inward) const {
    const auto j = static_cast<std::size_t>(std::max(0.0, inward / ShapeStep_px));
    return FValues[std::min(j, FValues.size() - 1)];
}

TBlurredShape::TBlurred TBlurredShape::BlurredBy(double sigma) const {
    return {TableFor(sigma), FValues.back()};
}

// Tables once made stay where they are: a std::map's elements do not move.
const TBlurredShape::TTable& TBlurredShape::TableFor(double sigma) const {
    {
        const std::lock_guard<std::mutex> lock(FTablesLock);
        const auto found = FTables.find(sigma);
        if (found != FTables.end()) {
            return found->second;
        }
    }
    TTable table = Blurred(sigma); // outside the lock: other blurs are made meanwhile
    const std::lock_guard<std::mutex> lock(FTablesLock);
    return FTables.emplace(sigma, std::move(table)).first->second;
}

// Entry i lies at t = (i - reach) h.
TBlurredShape::TTable TBlurredShape::Blurred(double sigma) const {
    const double h = ShapeStep_px;
    const auto reach = static_cast<std::ptrdiff_t>(std::ceil(KernelReach * sigma / h));
    std::vector<double> kernel; // weight of a sample whose centre lies (m - reach + 0.5) h off
    const double norm = h / (sigma * std::sqrt(2 * std::numbers::pi));
    for (std::ptrdiff_t m = 0; m <= 2 * reach; ++m) {
        const double z = (double(m - reach) + 0.5) * h / sigma;
        kernel.push_back(std::exp(-0.5 * z * z) * norm);
    }
    const auto count = static_cast<std::ptrdiff_t>(FValues.size());
    const std::vector<double> sums =
        ConvolveInOrder(FValues, kernel, static_cast<std::size_t>(reach));
    TTable table;
    table.Low = -double(reach) * h;
    for (std::ptrdiff_t t = -reach; t < count; ++t) {
        const double sum = sums[static_cast<std::size_t>(t + reach)];
        const double beyond =
            0.5 * std::erfc(double(count - t) * h / (sigma * std::numbers::sqrt2));
        table.Values.push_back(sum + beyond * FValues.back());
    }
    return table;
}
