#include "imaging/EdgeModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int MinimumProfiles = 8;
constexpr double QuarterShare = 0.25;    // of a profile, at each end, for its sky and level
constexpr double SigmaMin_px = 0.25;
constexpr double SigmaMax_px = 6.0;
constexpr double CoarseSigmaStep_px = 0.1;
constexpr double CoarseOffsetStep_px = 0.1;
constexpr double FineSteps = 10;         // fine grid: one tenth of the coarse one
constexpr double OffsetReach_px = 4.0;   // the limb lies within this of the outline

// The blurred square root for sigma 1, S1(t) = integral of G(t - s) sqrt(s) ds over s >= 0,
// tabulated once; S(t; sigma) = sqrt(sigma) S1(t / sigma).
constexpr double TableStep = 0.02;
constexpr double TableLow = -8.0;
constexpr double TableHigh = 80.0;
constexpr double KernelReach = 6.0;

const std::vector<double>& BlurredRootTable() {
    static const std::vector<double> table = [] {
        const int n = int((TableHigh - TableLow) / TableStep) + 1;
        std::vector<double> s(static_cast<std::size_t>(n));
        const double norm = TableStep / std::sqrt(2 * std::numbers::pi);
        for (int i = 0; i < n; ++i) {
            const double t = TableLow + i * TableStep;
            double sum = 0;
            for (double tau = std::max(0.0, t - KernelReach) + TableStep / 2;
                 tau < t + KernelReach; tau += TableStep) {
                sum += std::exp(-0.5 * (t - tau) * (t - tau)) * std::sqrt(tau);
            }
            s[static_cast<std::size_t>(i)] = sum * norm;
        }
        return s;
    }();
    return table;
}

double BlurredRoot(double t, double sigma) {
    const std::vector<double>& table = BlurredRootTable();
    const double u = t / sigma;
    if (u <= TableLow) {
        return 0;
    }
    if (u >= TableHigh) {
        return std::sqrt(sigma * u);
    }
    const double position = (u - TableLow) / TableStep;
    const auto i = static_cast<std::size_t>(position);
    const double f = position - double(i);
    const double value = i + 1 < table.size() ? table[i] * (1 - f) + table[i + 1] * f : table[i];
    return std::sqrt(sigma) * value;
}

struct TProfileMean {
    std::vector<double> X;
    std::vector<double> Y;
    int Used = 0;
};

double MedianOf(std::vector<double> v) {
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

TProfileMean MeanProfile(const std::vector<std::vector<double>>& profiles, double start,
                         double step) {
    TProfileMean mean;
    if (profiles.empty()) {
        return mean;
    }
    const std::size_t n = profiles.front().size();
    const auto quarter = static_cast<std::ptrdiff_t>(std::max<double>(1, n * QuarterShare));
    mean.Y.assign(n, 0.0);
    for (const std::vector<double>& p : profiles) {
        const double level = MedianOf({p.begin(), p.begin() + quarter});
        const double sky = MedianOf({p.end() - quarter, p.end()});
        if (p.size() != n || level <= sky) {
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            mean.Y[i] += (p[i] - sky) / (level - sky);
        }
        ++mean.Used;
    }
    for (std::size_t i = 0; i < n; ++i) {
        mean.Y[i] /= std::max(mean.Used, 1);
        mean.X.push_back(start + double(i) * step);
    }
    return mean;
}

struct TModelFit {
    double Sse = INFINITY;
    double Offset = 0, Sigma = 1;
    std::array<double, 3> Coefficients{}; // sky, step, root
};

// Least squares for sky, step and root heights at one offset and blur; the heights are kept
// non-negative by dropping the column that went negative.
TModelFit FitAt(const TProfileMean& m, double offset, double sigma) {
    const std::size_t n = m.X.size();
    std::vector<std::array<double, 3>> columns(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = offset - m.X[i];
        columns[i] = {1.0, 0.5 * std::erfc(-t / (sigma * std::numbers::sqrt2)),
                      BlurredRoot(t, sigma)};
    }
    TModelFit best;
    for (const std::array<bool, 3>& use : {std::array<bool, 3>{true, true, true},
                                           std::array<bool, 3>{true, true, false},
                                           std::array<bool, 3>{true, false, true}}) {
        double a[3][3] = {}, b[3] = {};
        for (std::size_t i = 0; i < n; ++i) {
            for (int r = 0; r < 3; ++r) {
                b[r] += use[r] ? columns[i][r] * m.Y[i] : 0.0;
                for (int c = 0; c < 3; ++c) {
                    a[r][c] += use[r] && use[c] ? columns[i][r] * columns[i][c] : 0.0;
                }
            }
        }
        for (int r = 0; r < 3; ++r) {
            a[r][r] += use[r] ? 0.0 : 1.0;
        }
        // Cramer's rule on the 3 x 3 normal equations.
        const auto det = [](const double m3[3][3]) {
            return m3[0][0] * (m3[1][1] * m3[2][2] - m3[1][2] * m3[2][1]) -
                   m3[0][1] * (m3[1][0] * m3[2][2] - m3[1][2] * m3[2][0]) +
                   m3[0][2] * (m3[1][0] * m3[2][1] - m3[1][1] * m3[2][0]);
        };
        const double d = det(a);
        if (std::abs(d) < 1e-300) {
            continue;
        }
        std::array<double, 3> x{};
        for (int c = 0; c < 3; ++c) {
            double ac[3][3];
            for (int r = 0; r < 3; ++r) {
                for (int k = 0; k < 3; ++k) {
                    ac[r][k] = k == c ? b[r] : a[r][k];
                }
            }
            x[c] = det(ac) / d;
        }
        if (x[1] < 0 || x[2] < 0) {
            continue;
        }
        double sse = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double r = m.Y[i] - (x[0] + x[1] * columns[i][1] + x[2] * columns[i][2]);
            sse += r * r;
        }
        if (sse < best.Sse) {
            best = {sse, offset, sigma, x};
        }
    }
    return best;
}

TModelFit SearchGrid(const TProfileMean& m, double offsetLow, double offsetHigh,
                     double offsetStep, double sigmaLow, double sigmaHigh, double sigmaStep) {
    TModelFit best;
    for (double sigma = sigmaLow; sigma <= sigmaHigh + 1e-9; sigma += sigmaStep) {
        for (double offset = offsetLow; offset <= offsetHigh + 1e-9; offset += offsetStep) {
            const TModelFit fit = FitAt(m, offset, std::max(sigma, SigmaMin_px));
            if (fit.Sse < best.Sse) {
                best = fit;
            }
        }
    }
    return best;
}

// Standard error of the offset from the curvature of the residual sum along it.
double OffsetError(const TProfileMean& m, const TModelFit& fit, double h) {
    const double lower = FitAt(m, fit.Offset - h, fit.Sigma).Sse;
    const double upper = FitAt(m, fit.Offset + h, fit.Sigma).Sse;
    const double curvature = (lower - 2 * fit.Sse + upper) / (h * h);
    const double variance = fit.Sse / std::max<double>(1, double(m.X.size()) - 5);
    return curvature > 0 ? std::sqrt(2 * variance / curvature) : h;
}

} // namespace

std::optional<TEdgeModel> FitEdgeModel(const std::vector<std::vector<double>>& profiles,
                                       double start, double step) {
    const TProfileMean mean = MeanProfile(profiles, start, step);
    if (mean.Used < MinimumProfiles || mean.X.size() < 8) {
        return std::nullopt;
    }
    TModelFit fit = SearchGrid(mean, -OffsetReach_px, OffsetReach_px, CoarseOffsetStep_px,
                               SigmaMin_px, SigmaMax_px, CoarseSigmaStep_px);
    fit = SearchGrid(mean, fit.Offset - CoarseOffsetStep_px, fit.Offset + CoarseOffsetStep_px,
                     CoarseOffsetStep_px / FineSteps, fit.Sigma - CoarseSigmaStep_px,
                     fit.Sigma + CoarseSigmaStep_px, CoarseSigmaStep_px / FineSteps);
    if (!std::isfinite(fit.Sse)) {
        return std::nullopt;
    }
    TEdgeModel model;
    model.Offset_px = fit.Offset;
    model.OffsetError_px = OffsetError(mean, fit, CoarseOffsetStep_px / FineSteps);
    model.Sigma_px = fit.Sigma;
    const double root = fit.Coefficients[2] * std::sqrt(2 * fit.Sigma);
    model.StepShare = fit.Coefficients[1] / std::max(1e-12, fit.Coefficients[1] + root);
    model.ProfilesUsed = mean.Used;
    return model;
}
