#include "limbfit/edge/EdgeModelColumns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The tabulated columns' step: a hundredth of a pixel, the limb's finest offset step.
constexpr double ColumnStep = 0.01;
// The table's last entry, read up to just below it.
constexpr double TableEndShare = 1.001;
// A pivot below this: the normal equations are singular (their columns are of order 1).
constexpr double LeastPivot = 1e-12;

// The model's columns at inward distance t from its limb: a flat sky, the blurred step,
// the blurred square root and the blurred ramp (sigma (phi(t/sigma) + t/sigma Phi(t/sigma))).
std::array<double, Columns> ModelColumns(double t, double sigma) {
    const double z = t / sigma;
    const double step = 0.5 * std::erfc(-z / std::numbers::sqrt2);
    const double density = std::exp(-0.5 * z * z) / std::sqrt(2 * std::numbers::pi);
    return {1.0, step, BlurredRoot(t, sigma), sigma * (density + z * step)};
}

} // namespace

TColumnTable::TColumnTable(double sigma, double reach) : FLow(-reach) {
    const int n = int(2 * reach / ColumnStep) + 2;
    for (int i = 0; i < n; ++i) {
        FColumns.push_back(ModelColumns(FLow + i * ColumnStep, sigma));
    }
}

std::array<double, Columns> TColumnTable::At(double t) const {
    const double position =
        std::clamp((t - FLow) / ColumnStep, 0.0, FColumns.size() - TableEndShare);
    const auto i = static_cast<std::size_t>(position);
    const double f = position - double(i);
    std::array<double, Columns> c{};
    for (int k = 0; k < Columns; ++k) {
        c[k] = FColumns[i][k] * (1 - f) + FColumns[i + 1][k] * f;
    }
    return c;
}

TBlurredParts PartsBlurredBy(const TProfileMean& m, double sigma) {
    TBlurredParts parts;
    for (const auto& part : m.Parts) {
        parts.push_back(part->BlurredBy(sigma));
    }
    return parts;
}

// `parts`: the mean's parts at this blur (PartsBlurredBy).
std::array<double, Columns> ColumnsAt(const TBlurredParts& parts, double t, double sigma,
                                      const TColumnTable* table) {
    if (parts.empty()) {
        return table ? table->At(t) : ModelColumns(t, sigma);
    }
    std::array<double, Columns> columns{1.0};
    for (std::size_t p = 0; p < parts.size(); ++p) {
        columns[p + 1] = parts[p].At(t);
    }
    return columns;
}

bool SolveNormal(std::array<std::array<double, Columns>, Columns> a, std::array<double, Columns> b,
                 int used, std::array<double, Columns>& x) {
    for (int c = 0; c < used; ++c) {
        int pivot = c;
        for (int r = c + 1; r < used; ++r) {
            pivot = std::abs(a[r][c]) > std::abs(a[pivot][c]) ? r : pivot;
        }
        if (std::abs(a[pivot][c]) < LeastPivot) {
            return false;
        }
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (int r = c + 1; r < used; ++r) {
            const double f = a[r][c] / a[c][c];
            for (int k = c; k < used; ++k) {
                a[r][k] -= f * a[c][k];
            }
            b[r] -= f * b[c];
        }
    }
    for (int r = used - 1; r >= 0; --r) {
        double sum = b[r];
        for (int k = r + 1; k < used; ++k) {
            sum -= a[r][k] * x[k];
        }
        x[r] = sum / a[r][r];
    }
    return true;
}

double ModelValue(const std::array<double, Columns>& columns, const std::array<double, Columns>& x,
                  int terms) {
    double value = 0;
    for (int c = 0; c < terms; ++c) {
        value += x[c] * columns[c];
    }
    return value;
}

double PartsValue(const TProfileMean& m, const std::array<double, Columns>& x, double inward) {
    double value = 0;
    for (std::size_t p = 0; p < m.Parts.size(); ++p) {
        value += x[p + 1] * m.Parts[p]->ValueAt(inward);
    }
    return value;
}

double LimbJump(const TProfileMean& m, const std::array<double, Columns>& x) {
    return m.Parts.empty() ? x[1] : PartsValue(m, x, 0);
}
