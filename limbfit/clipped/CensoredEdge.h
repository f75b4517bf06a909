#pragma once

#include "limbfit/clipped/ClippedEdgeTemplate.h"
#include "limbfit/clipped/ClippedProfileFit.h"

#include <cmath>
#include <cstddef>
#include <vector>

// The linear part of a clipped limb's edge fit (limbfit/clipped/ClippedProfileFit.h): the sky
// and height of an edge template at one limb, clipped samples only bounding it from below, and
// the limb's offset that fits best.

// The limb's first search step (pixels), refined by a parabola: a fifth of a pixel, twice the
// template's own step.
inline constexpr double OffsetGrid_px = 0.2;

// Samples i at Start + i * Step pixels; a clipped sample only bounds the light from below.
struct TSamples {
    const std::vector<double>* Values;
    const std::vector<bool>* Clipped;
    double Start, Step;
    double X(std::size_t i) const { return Start + double(i) * Step; }
    std::size_t Size() const { return Values->size(); }
};

struct TLevelFit {
    TEdgeLevels Levels;
    double Cost = INFINITY;
};

struct TOffsetFit {
    double Offset_px = 0;
    TLevelFit Fit;
};

// The edge's brightness at `y` pixels outward from its limb.
inline double EdgeValue(const TClippedEdgeTemplate& t, const TEdgeLevels& l, double y) {
    return l.Sky + l.Height * t.At(y);
}

// The misfit with the limb at `x0`: every unclipped sample, and clipped ones the model falls
// below; `active`, when given, marks the samples that count.
double CostOf(const TSamples& s, const TClippedEdgeTemplate& t, double x0, const TEdgeLevels& l,
              std::vector<bool>* active);

// The censored solve of sky and height with the limb at `x0`: clipped samples above the model
// join as equalities until none moves.
TLevelFit CensoredLevels(const TSamples& s, const TClippedEdgeTemplate& t, double x0);

// The vertex's shift of a parabola through costs at -h, 0 and +h; 0 where it does not curve up.
double Parabola(double cm, double c0, double cp, double h);

// The limb's offset by a grid over [low, high], then a parabola through the best and its
// neighbours; `fitAt` gives the levels and the cost at an offset. Infinite cost where the best
// lies at the grid's end.
template <class TFitAt> TOffsetFit GridOffset(double low, double high, const TFitAt& fitAt) {
    std::vector<double> costs;
    TOffsetFit best;
    std::size_t at = 0;
    for (double x0 = low; x0 <= high; x0 += OffsetGrid_px) {
        const TLevelFit fit = fitAt(x0);
        costs.push_back(fit.Cost);
        if (fit.Cost < best.Fit.Cost) {
            best = {x0, fit};
            at = costs.size() - 1;
        }
    }
    if (at == 0 || at + 1 >= costs.size() || !std::isfinite(costs[at - 1] + costs[at + 1])) {
        best.Fit.Cost = INFINITY; // at the search's end: no minimum inside it
        return best;
    }
    const double x0 =
        best.Offset_px + Parabola(costs[at - 1], costs[at], costs[at + 1], OffsetGrid_px);
    const TLevelFit fit = fitAt(x0);
    return fit.Cost <= best.Fit.Cost ? TOffsetFit{x0, fit} : best;
}

// The best offset of template `t` in the samples, the limb kept inside their ends.
TOffsetFit BestOffset(const TSamples& s, const TClippedEdgeTemplate& t);
