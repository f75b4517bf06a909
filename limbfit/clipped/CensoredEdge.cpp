#include "limbfit/clipped/CensoredEdge.h"

namespace {

// The limb kept this far inside the profile's ends (pixels): the parabola needs a sample on
// each side of the best.
constexpr double EdgeMargin_px = 1;
// Re-solves with the violated lower bounds at most: the best so far stands after them, a guard
// against an active set that cycles.
constexpr int CensorRounds = 4;

// Least squares of sky and height on the active samples; height at least 0.
TEdgeLevels SolveLevels(const TSamples& s, const TClippedEdgeTemplate& t, double x0,
                        const std::vector<bool>& active) {
    double n = 0, st = 0, stt = 0, sv = 0, stv = 0;
    for (std::size_t i = 0; i < s.Size(); ++i) {
        if (active[i]) {
            const double v = (*s.Values)[i], m = t.At(s.X(i) - x0);
            n += 1;
            st += m;
            stt += m * m;
            sv += v;
            stv += m * v;
        }
    }
    const double det = n * stt - st * st;
    if (n == 0 || det <= 0) {
        return {n > 0 ? sv / n : 0.0, 0};
    }
    const double height = (n * stv - st * sv) / det;
    if (height <= 0) {
        return {sv / n, 0};
    }
    return {(sv - height * st) / n, height};
}

} // namespace

double CostOf(const TSamples& s, const TClippedEdgeTemplate& t, double x0, const TEdgeLevels& l,
              std::vector<bool>* active) {
    double cost = 0;
    for (std::size_t i = 0; i < s.Size(); ++i) {
        const double r = (*s.Values)[i] - EdgeValue(t, l, s.X(i) - x0);
        const bool counts = !(*s.Clipped)[i] || r > 0;
        cost += counts ? r * r : 0.0;
        if (active) {
            (*active)[i] = counts;
        }
    }
    return cost;
}

TLevelFit CensoredLevels(const TSamples& s, const TClippedEdgeTemplate& t, double x0) {
    std::vector<bool> active(s.Size()), next(s.Size());
    for (std::size_t i = 0; i < active.size(); ++i) {
        active[i] = !(*s.Clipped)[i];
    }
    TLevelFit best;
    for (int round = 0; round < CensorRounds; ++round) {
        const TEdgeLevels levels = SolveLevels(s, t, x0, active);
        const double cost = CostOf(s, t, x0, levels, &next);
        if (cost < best.Cost) {
            best = {levels, cost};
        }
        if (next == active) {
            break;
        }
        active.swap(next);
    }
    return best;
}

double Parabola(double cm, double c0, double cp, double h) {
    const double curvature = cm - 2 * c0 + cp;
    return curvature > 0 ? 0.5 * h * (cm - cp) / curvature : 0.0;
}

TOffsetFit BestOffset(const TSamples& s, const TClippedEdgeTemplate& t) {
    return GridOffset(s.Start + EdgeMargin_px, s.X(s.Size() - 1) - EdgeMargin_px,
                      [&](double x0) { return CensoredLevels(s, t, x0); });
}
