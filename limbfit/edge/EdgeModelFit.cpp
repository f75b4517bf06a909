#include "limbfit/edge/EdgeModelFit.h"

#include "limbfit/ParallelSlots.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Each finer grid a fifth of the one before: 0.25, 0.05 and 0.01 px, the finest, in two.
constexpr double RefineFactor = 5;
// Rounds of the active set of samples clipped from below, at most: a guard, each round adding
// only the samples the last solve passed below.
constexpr int MaxFloorRounds = 8;
// The mean's fitted parameters: the sky, step, root and ramp heights and the limb's offset.
constexpr double MeanParameters = 5;
// Blur sigmas inside the limb where the step's share of the brightness is read: where the
// blurred step has risen to 98 % of its height.
constexpr double StepShareDepth = 2;
// A brightness below this divides as this: a model of no light inside still has a share.
constexpr double LeastBrightness = 1e-12;
// A grid's last step may fall a rounding short of its end, and the finest step just above it.
constexpr double GridRounding = 1e-9;
constexpr double FinestRounding = 1.001;

using TSampleColumns = std::vector<std::array<double, Columns>>;

// The columns met along one row of a grid (one blur), by distance from the limb: where the
// offsets step as the samples do, most distances of a row recur. Each is kept with its exact
// distance and given back for that very value only, so the fit is the same to the last bit.
class TColumnMemo {
public:
    TColumnMemo(const TProfileMean& m, double offsetLow, double offsetHigh, double step)
        : FOrigin(offsetLow - m.X.back()), FStep(step),
          FSlots(std::size_t((offsetHigh - offsetLow + m.X.back() - m.X.front()) / step) +
                 SlotMargin) {}

    template <typename Compute> const std::array<double, Columns>& At(double t, Compute&& compute) {
        const double place = std::round((t - FOrigin) / FStep);
        if (!(place >= 0 && place < double(FSlots.size()))) {
            FScratch = compute(t);
            return FScratch;
        }
        TSlot& slot = FSlots[std::size_t(place)];
        if (!slot.Filled || slot.T != t) {
            slot = {true, t, compute(t)};
        }
        return slot.Values;
    }

private:
    static constexpr std::size_t SlotMargin = 2; // both ends of the range, rounded
    struct TSlot {
        bool Filled = false;
        double T = 0;
        std::array<double, Columns> Values{};
    };
    double FOrigin, FStep;
    std::vector<TSlot> FSlots;
    std::array<double, Columns> FScratch{};
};

// The heights x from the least squares over the samples that count.
bool SolveCounted(const TProfileMean& m, const TSampleColumns& columns,
                  const std::vector<bool>& counted, std::array<double, Columns>& x) {
    std::array<std::array<double, Columns>, Columns> a{};
    std::array<double, Columns> b{};
    for (std::size_t i = 0; i < m.X.size(); ++i) {
        for (int r = 0; counted[i] && r < m.Terms; ++r) {
            b[r] += columns[i][r] * m.Y[i];
            // The matrix is symmetric: each product once, the same sums mirrored.
            for (int c = r; c < m.Terms; ++c) {
                a[r][c] += columns[i][r] * columns[i][c];
            }
        }
    }
    for (int r = 0; r < m.Terms; ++r) {
        for (int c = 0; c < r; ++c) {
            a[r][c] = a[c][r];
        }
    }
    return SolveNormal(a, b, m.Terms, x);
}

// The residual sum over the samples that count and the floor samples the model passes below.
double CountedSse(const TProfileMean& m, const TSampleColumns& columns,
                  const std::vector<bool>& counted, const std::array<double, Columns>& x) {
    double sse = 0;
    for (std::size_t i = 0; i < m.X.size(); ++i) {
        const double residual = m.Y[i] - ModelValue(columns[i], x, m.Terms);
        if (counted[i] || residual > 0) {
            sse += residual * residual;
        }
    }
    return sse;
}

// Least squares for the heights at one offset and blur; a rising step does not fit. A floor
// sample counts only where the model falls below it, found by growing the set of those that
// count until the model passes above all the others.
TModelFit FitAt(const TProfileMean& m, double offset, double sigma,
                const TColumnTable* table = nullptr, TColumnMemo* memo = nullptr) {
    thread_local TSampleColumns columns;
    thread_local std::vector<bool> counted;
    columns.resize(m.X.size());
    counted.assign(m.X.size(), true);
    const TBlurredParts parts = PartsBlurredBy(m, sigma);
    const auto compute = [&](double t) { return ColumnsAt(parts, t, sigma, table); };
    for (std::size_t i = 0; i < m.X.size(); ++i) {
        const double t = offset - m.X[i];
        columns[i] = memo ? memo->At(t, compute) : compute(t);
        counted[i] = m.Floor.empty() || !m.Floor[i];
    }
    TModelFit fit;
    std::array<double, Columns> x{};
    bool grown = true;
    for (int round = 0; grown && round < MaxFloorRounds; ++round) {
        if (!SolveCounted(m, columns, counted, x) || LimbJump(m, x) < 0) {
            return fit;
        }
        grown = false;
        for (std::size_t i = 0; i < m.X.size(); ++i) {
            if (!counted[i] && ModelValue(columns[i], x, m.Terms) < m.Y[i]) {
                counted[i] = grown = true;
            }
        }
    }
    fit.Sse = CountedSse(m, columns, counted, x);
    fit.Offset = offset;
    fit.Sigma = sigma;
    fit.Coefficients = x;
    return fit;
}

} // namespace

TModelFit SearchGrid(const TProfileMean& m, double offsetLow, double offsetHigh, double offsetStep,
                     double sigmaLow, double sigmaHigh, double sigmaStep,
                     const TColumnTable* table) {
    std::vector<double> sigmas;
    for (double sigma = sigmaLow; sigma <= sigmaHigh + GridRounding; sigma += sigmaStep) {
        sigmas.push_back(std::max(sigma, SigmaMin_px));
    }
    std::vector<TModelFit> rows(sigmas.size());
    const auto searchRow = [&](std::size_t row) {
        TColumnMemo memo(m, offsetLow, offsetHigh, offsetStep);
        for (double offset = offsetLow; offset <= offsetHigh + GridRounding; offset += offsetStep) {
            const TModelFit fit = FitAt(m, offset, sigmas[row], table, &memo);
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

TModelFit Refine(const TProfileMean& m, TModelFit best, double sigmaStep,
                 const TColumnTable* table) {
    for (double step = CoarseOffsetStep_px; step > FinestOffsetStep_px * FinestRounding;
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

double OffsetError(const TProfileMean& m, const TModelFit& fit, double h) {
    const double lower = FitAt(m, fit.Offset - h, fit.Sigma).Sse;
    const double upper = FitAt(m, fit.Offset + h, fit.Sigma).Sse;
    const double curvature = (lower - 2 * fit.Sse + upper) / (h * h);
    const double variance = fit.Sse / std::max<double>(1, double(m.X.size()) - MeanParameters);
    return curvature > 0 ? std::sqrt(2 * variance / curvature) : h;
}

double StepShare(const TProfileMean& m, const TModelFit& fit) {
    const double jump = LimbJump(m, fit.Coefficients);
    const double inside = StepShareDepth * fit.Sigma;
    const double brightness = m.Parts.empty() ? jump + fit.Coefficients[2] * std::sqrt(inside)
                                              : PartsValue(m, fit.Coefficients, inside);
    return jump / std::max(LeastBrightness, brightness);
}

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
