#include "imaging/EdgeModel.h"

#include "imaging/OrderedConvolution.h"
#include "imaging/ParallelSlots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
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
constexpr double ShapeStep_px = 0.025; // for a bare surface's shapes
constexpr int MaxFloorRounds = 8;      // of the active set of samples clipped from below
// Minnaert's exponent k of a bare surface, from flat (0.5, no darkening at full phase) to
// beyond Lambert's law (1): the range measured on the rocky planets across the spectrum.
constexpr double MinnaertLow = 0.5;
constexpr double MinnaertHigh = 1.2;
constexpr double MinnaertStep = 0.1;      // then halved about the best
constexpr double MinnaertFinest = 0.01;   // the exponent's last step: its limb moves by ~0.01 px
constexpr int LawSigmaSteps = 2;          // coarse blur steps searched about the lunar-Lambert blur
constexpr double LawOffsetReach_px = 1.5; // searched about the lunar-Lambert limb
constexpr std::size_t LawSides = 96;      // profiles, at most, whose sides shape the law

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

// Sky, step, square root, ramp; a bare surface: sky and its parts.
constexpr int Columns = 4;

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

// A shape sampled from the limb inwards, sample j over [j h, (j + 1) h] (h = ShapeStep_px), its
// last value holding further in; blurred for each blur asked for and tabulated on the samples'
// grid, so that one kernel serves the whole table.
class TBlurredShape {
    struct TTable {
        double Low = 0;
        std::vector<double> Values;
    };

public:
    // The shape at one blur, read at many points without looking its table up each time.
    class TBlurred {
    public:
        TBlurred(const TTable& table, double beyond) : FTable(&table), FBeyond(beyond) {}
        double At(double t) const {
            const double position = (t - FTable->Low) / ShapeStep_px;
            if (position <= 0) {
                return 0;
            }
            const auto i = static_cast<std::size_t>(position);
            if (i + 1 >= FTable->Values.size()) {
                return FBeyond;
            }
            const double f = position - double(i);
            return FTable->Values[i] * (1 - f) + FTable->Values[i + 1] * f;
        }

    private:
        const TTable* FTable;
        double FBeyond;
    };

    explicit TBlurredShape(std::vector<double> values) : FValues(std::move(values)) {}
    double ValueAt(double inward) const {
        const auto j = static_cast<std::size_t>(std::max(0.0, inward / ShapeStep_px));
        return FValues[std::min(j, FValues.size() - 1)];
    }
    // Safe to call from several threads at once.
    TBlurred BlurredBy(double sigma) const { return {TableFor(sigma), FValues.back()}; }

private:
    // Tables once made stay where they are: a std::map's elements do not move.
    const TTable& TableFor(double sigma) const {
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
    TTable Blurred(double sigma) const {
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

    std::vector<double> FValues;
    mutable std::map<double, TTable> FTables;
    mutable std::mutex FTablesLock;
};

struct TProfileMean {
    std::vector<double> X;
    std::vector<double> Y;
    std::vector<bool> Floor; // where Y only bounds the brightness from below
    int Used = 0;
    int Terms = Columns;
    std::vector<std::shared_ptr<const TBlurredShape>> Parts; // a bare surface's, each a column
    std::vector<double> SunSides; // of the profiles averaged, for a bare surface's shapes
    double PartsDepth = 0;        // how far in the shapes reach, pixels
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

// A bare surface's part shapes along one profile, far enough in for any offset tried.
// A bare surface's part shapes along one profile, far enough in for any offset tried: the
// lunar-Lambert rim and lit part, or with `minnaert` > 0 Minnaert's law of that exponent.
std::vector<std::vector<double>> BareParts(const TBareSurface& bare, double sunSide, double depth,
                                           double minnaert = 0) {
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
                                           double minnaert = 0) {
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

void SetBareParts(TProfileMean& m, std::vector<std::vector<double>> parts) {
    m.Terms = 1 + int(parts.size());
    for (std::vector<double>& part : parts) {
        m.Parts.push_back(std::make_shared<TBlurredShape>(std::move(part)));
    }
}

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
    const double sky = MedianOf({p.end() - quarter, p.end()});
    if (!clipped) {
        return {sky, MedianOf({p.begin(), p.begin() + quarter})};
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

// Clouds and gas: each profile scaled to its sky and level. A bare surface: each keeps its own
// level (the parts' shapes do), all scaled alike; its parts are averaged as the profiles are.
// Its clipped profiles are left out where enough others remain, so that its rim's height is
// seen, not bounded.
TProfileMean MeanProfile(const std::vector<std::vector<double>>& profiles, double start,
                         double step, const TBareSurface* bare) {
    TProfileMean mean;
    if (profiles.empty()) {
        return mean;
    }
    const std::size_t n = profiles.front().size();
    std::vector<std::vector<double>> samples(n);
    std::vector<bool> floor(n, false);
    std::vector<double> levels, sunSides;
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
            samples[i].push_back((p[i] - scale.Sky) / height);
            floor[i] = floor[i] || (clipped && (*clipped)[i]);
        }
        if (bare) {
            levels.push_back(scale.Level - scale.Sky);
            sunSides.push_back(bare->SunSides[k]);
        }
        ++mean.Used;
    }
    if (mean.Used == 0) {
        return mean;
    }
    std::erase_if(levels, [](double v) { return !std::isfinite(v); });
    const double common = levels.empty() ? 1.0 : MedianOf(levels);
    for (std::size_t i = 0; i < n; ++i) {
        mean.Y.push_back(TrimmedMean(samples[i]) / common);
        mean.X.push_back(start + double(i) * step);
    }
    if (bare) {
        mean.Floor = floor;
        mean.SunSides = sunSides;
        mean.PartsDepth = OffsetReach_px - start;
        SetBareParts(mean, MeanParts(*bare, sunSides, mean.PartsDepth));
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
    return {1.0, step, BlurredRoot(t, sigma), sigma * (density + z * step)};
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

using TBlurredParts = std::vector<TBlurredShape::TBlurred>;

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

double ModelValue(const std::array<double, Columns>& columns, const std::array<double, Columns>& x,
                  int terms) {
    double value = 0;
    for (int c = 0; c < terms; ++c) {
        value += x[c] * columns[c];
    }
    return value;
}

// A bare surface's brightness above its sky at `inward` from its limb, unblurred.
double PartsValue(const TProfileMean& m, const std::array<double, Columns>& x, double inward) {
    double value = 0;
    for (std::size_t p = 0; p < m.Parts.size(); ++p) {
        value += x[p + 1] * m.Parts[p]->ValueAt(inward);
    }
    return value;
}

// The model's jump at its limb, unblurred.
double LimbJump(const TProfileMean& m, const std::array<double, Columns>& x) {
    return m.Parts.empty() ? x[1] : PartsValue(m, x, 0);
}

// Least squares for the heights at one offset and blur; a rising step does not fit. A floor
// sample counts only where the model falls below it, found by growing the set of those that
// count until the model passes above all the others.
TModelFit FitAt(const TProfileMean& m, double offset, double sigma,
                const TColumnTable* table = nullptr) {
    thread_local std::vector<std::array<double, Columns>> columns;
    thread_local std::vector<bool> counted;
    columns.resize(m.X.size());
    counted.assign(m.X.size(), true);
    const TBlurredParts parts = PartsBlurredBy(m, sigma);
    for (std::size_t i = 0; i < m.X.size(); ++i) {
        columns[i] = ColumnsAt(parts, offset - m.X[i], sigma, table);
        counted[i] = m.Floor.empty() || !m.Floor[i];
    }
    TModelFit fit;
    std::array<double, Columns> x{};
    bool grown = true;
    for (int round = 0; grown && round < MaxFloorRounds; ++round) {
        std::array<std::array<double, Columns>, Columns> a{};
        std::array<double, Columns> b{};
        for (std::size_t i = 0; i < m.X.size(); ++i) {
            for (int r = 0; counted[i] && r < m.Terms; ++r) {
                b[r] += columns[i][r] * m.Y[i];
                for (int c = 0; c < m.Terms; ++c) {
                    a[r][c] += columns[i][r] * columns[i][c];
                }
            }
        }
        if (!SolveNormal(a, b, m.Terms, x) || LimbJump(m, x) < 0) {
            return fit;
        }
        grown = false;
        for (std::size_t i = 0; i < m.X.size(); ++i) {
            if (!counted[i] && ModelValue(columns[i], x, m.Terms) < m.Y[i]) {
                counted[i] = grown = true;
            }
        }
    }
    fit.Sse = 0;
    for (std::size_t i = 0; i < m.X.size(); ++i) {
        const double residual = m.Y[i] - ModelValue(columns[i], x, m.Terms);
        if (counted[i] || residual > 0) {
            fit.Sse += residual * residual;
        }
    }
    fit.Offset = offset;
    fit.Sigma = sigma;
    fit.Coefficients = x;
    return fit;
}

// The blurs' rows on every core, each row's first best kept, then the first of those: the
// grid's first best, as a plain walk through it finds.
TModelFit SearchGrid(const TProfileMean& m, double offsetLow, double offsetHigh, double offsetStep,
                     double sigmaLow, double sigmaHigh, double sigmaStep,
                     const TColumnTable* table = nullptr) {
    std::vector<double> sigmas;
    for (double sigma = sigmaLow; sigma <= sigmaHigh + 1e-9; sigma += sigmaStep) {
        sigmas.push_back(std::max(sigma, SigmaMin_px));
    }
    std::vector<TModelFit> rows(sigmas.size());
    const auto searchRow = [&](std::size_t row) {
        for (double offset = offsetLow; offset <= offsetHigh + 1e-9; offset += offsetStep) {
            const TModelFit fit = FitAt(m, offset, sigmas[row], table);
            if (fit.Sse < rows[row].Sse) {
                rows[row] = fit;
            }
        }
    };
    if (sigmas.size() > 1) {
        ForEachSlot(sigmas.size(), searchRow);
    } else if (!sigmas.empty()) {
        searchRow(0); // one profile's fit at its blur: the profiles are shared out instead
    }
    TModelFit best;
    for (const TModelFit& row : rows) {
        if (row.Sse < best.Sse) {
            best = row;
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

// The step's share of the limb model's brightness 2 sigma inside, unblurred.
double StepShare(const TProfileMean& m, const TModelFit& fit) {
    const double jump = LimbJump(m, fit.Coefficients);
    const double inside = 2 * fit.Sigma;
    const double brightness = m.Parts.empty() ? jump + fit.Coefficients[2] * std::sqrt(inside)
                                              : PartsValue(m, fit.Coefficients, inside);
    return jump / std::max(1e-12, brightness);
}

// The limb's offset at a held blur, and the rms misfit over the limb's jump.
std::optional<TEdgeOffset> FitOffset(const TProfileMean& single, double sigma, double search_px,
                                     const TColumnTable* table) {
    const TModelFit coarse =
        SearchGrid(single, -search_px, search_px, CoarseOffsetStep_px, sigma, sigma, 1.0, table);
    const TModelFit fit = Refine(single, coarse, 0.0, table);
    const double jump = std::isfinite(fit.Sse) ? LimbJump(single, fit.Coefficients) : 0.0;
    if (!(jump > 0)) {
        return std::nullopt;
    }
    const double rms = std::sqrt(fit.Sse / double(single.X.size()));
    return TEdgeOffset{fit.Offset, rms / jump};
}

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
    for (double k = MinnaertLow; k <= MinnaertHigh + 1e-9; k += MinnaertStep) {
        coarse.push_back(k);
    }
    std::vector<TLawFit> laws = fitEach(coarse, false);
    const auto byMisfit = [](const TLawFit& a, const TLawFit& b) { return a.Fit.Sse < b.Fit.Sse; };
    laws = fitEach({std::min_element(laws.begin(), laws.end(), byMisfit)->Minnaert}, true);
    for (double step = MinnaertStep / 2; step > MinnaertFinest * 0.999; step /= 2) {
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
