#include "imaging/EdgeModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int MinimumProfiles = 8;
constexpr double QuarterShare = 0.25; // of a profile, at each end, for its sky and level
constexpr double TrimShare = 0.2;     // of the profiles, at each end, left out of the mean
constexpr double SigmaMin_px = 0.25;
constexpr double SigmaMax_px = 6.0;
constexpr double CoarseSigmaStep_px = 0.2;
constexpr double CoarseOffsetStep_px = 0.25;
constexpr double RefineFactor = 5; // each finer grid: a fifth of the one before
constexpr double FinestOffsetStep_px = 0.01;
constexpr double OffsetReach_px = 4.0; // the limb lies within this of the outline

// The blurred power for sigma 1, S1(t) = integral of G(t - s) s^p ds over s >= 0, tabulated
// once per power; S(t; sigma) = sigma^p S1(t / sigma).
constexpr double TableStep = 0.02;
constexpr double TableLow = -8.0;
constexpr double TableHigh = 80.0;
constexpr double KernelReach = 6.0;
constexpr double ColumnStep = 0.01; // pixels, for the tabulated columns
constexpr double RootPower = 0.5;
constexpr double NextPower = 1.5;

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

double BlurredRoot(double t, double sigma) {
    static const std::vector<double> table = BlurredPowerTable(RootPower);
    return BlurredPower(table, RootPower, t, sigma);
}

double BlurredNextPower(double t, double sigma) {
    static const std::vector<double> table = BlurredPowerTable(NextPower);
    return BlurredPower(table, NextPower, t, sigma);
}

// Sky, step, square root, ramp and, for a rim, the next power of the square root.
constexpr int Columns = 5;
constexpr int ProfileColumns = 4;

struct TProfileMean {
    std::vector<double> X;
    std::vector<double> Y;
    int Used = 0;
    int Terms = 0; // model columns fitted to it
};

double MedianOf(std::vector<double> v) {
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// Trimmed mean over the profiles, sample by sample: a few profiles with a moon or a speck
// in them do not bend the common shape.
double TrimmedMean(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto trim = static_cast<std::size_t>(double(values.size()) * TrimShare);
    double sum = 0;
    for (std::size_t i = trim; i < values.size() - trim; ++i) {
        sum += values[i];
    }
    return sum / double(values.size() - 2 * trim);
}

TProfileMean MeanProfile(const std::vector<std::vector<double>>& profiles, double start,
                         double step, bool rim) {
    TProfileMean mean;
    mean.Terms = rim ? Columns : ProfileColumns;
    if (profiles.empty()) {
        return mean;
    }
    const std::size_t n = profiles.front().size();
    const auto quarter = static_cast<std::ptrdiff_t>(std::max<double>(1, n * QuarterShare));
    std::vector<std::vector<double>> samples(n);
    for (const std::vector<double>& p : profiles) {
        if (p.size() != n) {
            continue;
        }
        const double level = MedianOf({p.begin(), p.begin() + quarter});
        const double sky = MedianOf({p.end() - quarter, p.end()});
        if (level <= sky) {
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            samples[i].push_back((p[i] - sky) / (level - sky));
        }
        ++mean.Used;
    }
    if (mean.Used == 0) {
        return mean;
    }
    for (std::size_t i = 0; i < n; ++i) {
        mean.Y.push_back(TrimmedMean(samples[i]));
        mean.X.push_back(start + double(i) * step);
    }
    return mean;
}

struct TModelFit {
    double Sse = INFINITY;
    double Offset = 0, Sigma = 1;
    std::array<double, Columns> Coefficients{};
};

// Solves the normal equations a x = b by Gaussian elimination with partial pivoting.
bool SolveNormal(std::array<std::array<double, Columns>, Columns> a, std::array<double, Columns> b,
                 int used, std::array<double, Columns>& x) {
    for (int c = 0; c < used; ++c) {
        int pivot = c;
        for (int r = c + 1; r < used; ++r) {
            pivot = std::abs(a[r][c]) > std::abs(a[pivot][c]) ? r : pivot;
        }
        if (std::abs(a[pivot][c]) < 1e-12) {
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

// The model's columns at inward distance t from its limb: a flat sky, the blurred step,
// the blurred square root and the blurred ramp (sigma (phi(t/sigma) + t/sigma Phi(t/sigma))).
std::array<double, Columns> ModelColumns(double t, double sigma) {
    const double z = t / sigma;
    const double step = 0.5 * std::erfc(-z / std::numbers::sqrt2);
    const double density = std::exp(-0.5 * z * z) / std::sqrt(2 * std::numbers::pi);
    return {1.0, step, BlurredRoot(t, sigma), sigma * (density + z * step),
            BlurredNextPower(t, sigma)};
}

} // namespace

// The model's columns at one blur, tabulated for the many profiles of one picture.
class TColumnTable {
public:
    TColumnTable(double sigma, double reach) : FLow(-reach) {
        const int n = int(2 * reach / ColumnStep) + 2;
        for (int i = 0; i < n; ++i) {
            FColumns.push_back(ModelColumns(FLow + i * ColumnStep, sigma));
        }
    }
    std::array<double, Columns> At(double t) const {
        const double position = std::clamp((t - FLow) / ColumnStep, 0.0, FColumns.size() - 1.001);
        const auto i = static_cast<std::size_t>(position);
        const double f = position - double(i);
        std::array<double, Columns> c{};
        for (int k = 0; k < Columns; ++k) {
            c[k] = FColumns[i][k] * (1 - f) + FColumns[i + 1][k] * f;
        }
        return c;
    }

private:
    double FLow;
    std::vector<std::array<double, Columns>> FColumns;
};

namespace {

// Least squares for the heights at one offset and blur; a rising step does not fit.
TModelFit FitAt(const TProfileMean& m, double offset, double sigma,
                const TColumnTable* table = nullptr) {
    std::array<std::array<double, Columns>, Columns> a{};
    std::array<double, Columns> b{};
    thread_local std::vector<std::array<double, Columns>> columns;
    columns.resize(m.X.size());
    for (std::size_t i = 0; i < m.X.size(); ++i) {
        columns[i] = table ? table->At(offset - m.X[i]) : ModelColumns(offset - m.X[i], sigma);
        for (int r = 0; r < m.Terms; ++r) {
            b[r] += columns[i][r] * m.Y[i];
            for (int c = 0; c < m.Terms; ++c) {
                a[r][c] += columns[i][r] * columns[i][c];
            }
        }
    }
    TModelFit fit;
    std::array<double, Columns> x{};
    if (!SolveNormal(a, b, m.Terms, x) || x[1] < 0) {
        return fit;
    }
    fit.Sse = 0;
    for (std::size_t i = 0; i < m.X.size(); ++i) {
        double model = 0;
        for (int c = 0; c < m.Terms; ++c) {
            model += x[c] * columns[i][c];
        }
        fit.Sse += (m.Y[i] - model) * (m.Y[i] - model);
    }
    fit.Offset = offset;
    fit.Sigma = sigma;
    fit.Coefficients = x;
    return fit;
}

TModelFit SearchGrid(const TProfileMean& m, double offsetLow, double offsetHigh, double offsetStep,
                     double sigmaLow, double sigmaHigh, double sigmaStep,
                     const TColumnTable* table = nullptr) {
    TModelFit best;
    for (double sigma = sigmaLow; sigma <= sigmaHigh + 1e-9; sigma += sigmaStep) {
        for (double offset = offsetLow; offset <= offsetHigh + 1e-9; offset += offsetStep) {
            const TModelFit fit = FitAt(m, offset, std::max(sigma, SigmaMin_px), table);
            if (fit.Sse < best.Sse) {
                best = fit;
            }
        }
    }
    return best;
}

// Finer grids about the best point until the offset is found to a hundredth of a pixel;
// the blur is refined alongside unless its step is 0.
TModelFit Refine(const TProfileMean& m, TModelFit best, double sigmaStep,
                 const TColumnTable* table) {
    for (double step = CoarseOffsetStep_px; step > FinestOffsetStep_px * 1.001;
         step /= RefineFactor, sigmaStep /= RefineFactor) {
        if (!std::isfinite(best.Sse)) {
            break;
        }
        const double sigmaLow = sigmaStep > 0 ? best.Sigma - sigmaStep : best.Sigma;
        const double sigmaHigh = sigmaStep > 0 ? best.Sigma + sigmaStep : best.Sigma;
        best = SearchGrid(m, best.Offset - step, best.Offset + step, step / RefineFactor, sigmaLow,
                          sigmaHigh, sigmaStep > 0 ? sigmaStep / RefineFactor : 1.0, table);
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
                                       double start, double step, bool rim) {
    const TProfileMean mean = MeanProfile(profiles, start, step, rim);
    if (mean.Used < MinimumProfiles || mean.X.size() < 8) {
        return std::nullopt;
    }
    const TModelFit coarse = SearchGrid(mean, -OffsetReach_px, OffsetReach_px, CoarseOffsetStep_px,
                                        SigmaMin_px, SigmaMax_px, CoarseSigmaStep_px);
    const TModelFit fit = Refine(mean, coarse, CoarseSigmaStep_px, nullptr);
    if (!std::isfinite(fit.Sse)) {
        return std::nullopt;
    }
    TEdgeModel model;
    model.Offset_px = fit.Offset;
    model.OffsetError_px = OffsetError(mean, fit, FinestOffsetStep_px);
    model.Sigma_px = fit.Sigma;
    const double root = fit.Coefficients[2] * std::sqrt(2 * fit.Sigma);
    model.StepShare = fit.Coefficients[1] / std::max(1e-12, fit.Coefficients[1] + root);
    model.ProfilesUsed = mean.Used;
    return model;
}

TEdgeOffsetFitter::TEdgeOffsetFitter(double sigma_px, double reach_px)
    : FSigma(sigma_px), FTable(std::make_shared<TColumnTable>(sigma_px, 2 * reach_px + 1)) {}

std::optional<TEdgeOffset> TEdgeOffsetFitter::Fit(const std::vector<double>& profile, double start,
                                                  double step, double search_px) const {
    TProfileMean single;
    single.Terms = ProfileColumns;
    single.Y = profile;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        single.X.push_back(start + double(i) * step);
    }
    const TModelFit coarse = SearchGrid(single, -search_px, search_px, CoarseOffsetStep_px, FSigma,
                                        FSigma, 1.0, FTable.get());
    const TModelFit fit = Refine(single, coarse, 0.0, FTable.get());
    if (!std::isfinite(fit.Sse) || !(fit.Coefficients[1] > 0)) {
        return std::nullopt;
    }
    const double rms = std::sqrt(fit.Sse / double(profile.size()));
    return TEdgeOffset{fit.Offset, rms / fit.Coefficients[1]};
}
