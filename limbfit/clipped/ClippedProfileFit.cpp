#include "limbfit/clipped/ClippedProfileFit.h"

#include "limbfit/Statistics.h"
#include "limbfit/clipped/CensoredEdge.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The blur's least FWHM: a limb sharper than half a pixel is undersampled, its edge a step.
constexpr double FwhmLowest_px = 0.5;
// The limb law mu^p: a step at 0; Minnaert's k from 0.5 to 1.1 at full phase, 2k - 1.
constexpr double ExponentLowest = 0, ExponentHighest = 1.2;
// The profile likelihood's scans: the limb in fifths of a pixel out to 3 blur sigmas (beyond,
// the edge's foot no longer holds it), the law in fifths of its range's sixth.
constexpr double OffsetScanStep_px = 0.2;
constexpr double LawScanStep = 0.2;
constexpr double OffsetScanReach = 3;
// Nelder and Mead's simplex steps, a fixed count rather than a tolerance so that every
// machine takes the same path: 80 from a start, 30 from the last fit's shape in the scans.
constexpr int SimplexSteps = 80;
constexpr int ScanSimplexSteps = 30;
// Each profile's limb within the blur sigma and this of the mean's: a profile's own sky and
// noise move it by less.
constexpr double SearchBeyondSigma_px = 1.5;
constexpr int FittedParameters = 6; // limb, width, shape, law, sky, height
constexpr int Shapes = 3;           // of them, nonlinear in the template
// Their columns in the Jacobian, in the order above.
constexpr int LimbColumn = 0, ShapeColumn = 1, SkyColumn = ShapeColumn + Shapes,
              HeightColumn = SkyColumn + 1;
static_assert(HeightColumn + 1 == FittedParameters);
// Nelder and Mead's (1965, Comput. J. 7, 308) reflection, expansion, contraction and shrink.
constexpr double Reflection = 1, Expansion = 2, Contraction = 0.5, Shrink = 0.5;
// The first simplex's sides in log FWHM, 1 / beta and the law's exponent: under the starts'
// spacing in each, so that the simplex refines the best start rather than leaving it.
constexpr double StartSide_logFwhm = 0.3, StartSide_inverseBeta = 0.1, StartSide_exponent = 0.3;
// Forward differences for the covariance: a tenth of the template's 0.1 px step in the limb,
// and the same in log FWHM, 1 / beta, the exponent, the sky and the height's relative share.
constexpr double DifferenceStep = 0.01;
// The height's least size in a relative step: an edge of no height still divides.
constexpr double LeastHeight = 1e-12;
// The starts: FWHMs an octave apart over the blurs of real nights, a Gaussian and a Moffat of
// beta 3 (seeing's lie from 2.5 to 5), a law near a step and one darkened towards the limb.
constexpr std::array<double, 3> StartFwhms_px = {1.5, 3.0, 6.0};
constexpr std::array<double, 2> StartInverseBetas = {0.0, 1 / 3.0};
constexpr std::array<double, 2> StartExponents = {0.2, 0.8};
// A scan's last step may fall a rounding short of its end.
constexpr double ScanRounding = 1e-9;

using TShape = cv::Vec3d; // log FWHM, 1 / beta, exponent

TBlurShape BlurOf(const TShape& p, double fwhmHighest) {
    const double inverseBeta = std::clamp(p[1], 0.0, 1 / LeastMoffatBeta);
    return {std::clamp(std::exp(p[0]), FwhmLowest_px, fwhmHighest),
            inverseBeta > 0 ? 1 / inverseBeta : INFINITY};
}

double ExponentOf(const TShape& p) {
    return std::clamp(p[2], ExponentLowest, ExponentHighest);
}

struct TEdgeSearch {
    TSamples Samples;
    double Radius_px, YLow, YHigh, FwhmHighest;
    double FixedExponent = -1;     // the law held, where not negative
    double FixedOffset = INFINITY; // the limb held, where finite

    TClippedEdgeTemplate TemplateOf(const TShape& p) const {
        const double exponent = FixedExponent >= 0 ? FixedExponent : ExponentOf(p);
        return TClippedEdgeTemplate(BlurOf(p, FwhmHighest), exponent, Radius_px, YLow, YHigh);
    }
    double Cost(const TShape& p) const {
        return std::isfinite(FixedOffset) ? CensoredLevels(Samples, TemplateOf(p), FixedOffset).Cost
                                          : BestOffset(Samples, TemplateOf(p)).Fit.Cost;
    }
};

using TVertex = std::pair<double, TShape>;

void SortSimplex(std::array<TVertex, Shapes + 1>& simplex) {
    std::sort(simplex.begin(), simplex.end(),
              [](const TVertex& a, const TVertex& b) { return a.first < b.first; });
}

// One step of Nelder and Mead's simplex: reflect, expand, contract or shrink. Our own rather
// than cv::DownhillSolver, which stops on a tolerance: fixed steps take every machine alike.
void SimplexStep(const TEdgeSearch& search, std::array<TVertex, Shapes + 1>& simplex) {
    SortSimplex(simplex);
    TShape centre(0, 0, 0);
    for (int j = 0; j < Shapes; ++j) {
        centre += simplex[j].second / double(Shapes);
    }
    const TShape worst = simplex[Shapes].second;
    const TShape reflected = centre + Reflection * (centre - worst);
    const double cr = search.Cost(reflected);
    if (cr < simplex[0].first) {
        const TShape expanded = centre + Expansion * (centre - worst);
        const double ce = search.Cost(expanded);
        simplex[Shapes] = ce < cr ? TVertex{ce, expanded} : TVertex{cr, reflected};
    } else if (cr < simplex[Shapes - 1].first) {
        simplex[Shapes] = {cr, reflected};
    } else {
        const TShape contracted = centre + Contraction * (worst - centre);
        const double cc = search.Cost(contracted);
        if (cc < simplex[Shapes].first) {
            simplex[Shapes] = {cc, contracted};
            return;
        }
        for (int j = 1; j <= Shapes; ++j) {
            simplex[j].second =
                simplex[0].second + Shrink * (simplex[j].second - simplex[0].second);
            simplex[j].first = search.Cost(simplex[j].second);
        }
    }
}

TShape Refine(const TEdgeSearch& search, const TVertex& best, int steps) {
    std::array<TVertex, Shapes + 1> simplex{best, best, best, best};
    const TShape sizes(StartSide_logFwhm, StartSide_inverseBeta, StartSide_exponent);
    for (int j = 0; j < Shapes; ++j) {
        simplex[j + 1].second[j] += sizes[j];
        simplex[j + 1].first = search.Cost(simplex[j + 1].second);
    }
    for (int k = 0; k < steps; ++k) {
        SimplexStep(search, simplex);
    }
    SortSimplex(simplex);
    return simplex[0].second;
}

// The blur and the law from the best of a few starts, refined by the simplex.
TShape MinimiseShape(const TEdgeSearch& search) {
    TVertex best{INFINITY, {}};
    for (double fwhm : StartFwhms_px) {
        for (double inverseBeta : StartInverseBetas) {
            for (double exponent : StartExponents) {
                const TShape p(std::log(fwhm), inverseBeta, exponent);
                const double cost = search.Cost(p);
                best = cost < best.first ? TVertex{cost, p} : best;
            }
        }
    }
    return Refine(search, best, SimplexSteps);
}

// The residuals of the samples that count, for the covariance.
std::vector<double> Residuals(const TSamples& s, const TClippedEdgeTemplate& t, double x0,
                              const TEdgeLevels& l, const std::vector<bool>& active) {
    std::vector<double> r;
    for (std::size_t i = 0; i < active.size(); ++i) {
        if (active[i]) {
            r.push_back((*s.Values)[i] - EdgeValue(t, l, s.X(i) - x0));
        }
    }
    return r;
}

// The Jacobian of the residuals in limb, the three shapes, sky and height (forward
// differences for the first four).
cv::Mat Jacobian(const TEdgeSearch& search, const TShape& p, const TOffsetFit& best,
                 const std::vector<bool>& active) {
    const TSamples& s = search.Samples;
    const TEdgeLevels& l = best.Fit.Levels;
    const TClippedEdgeTemplate t = search.TemplateOf(p);
    const std::vector<double> r0 = Residuals(s, t, best.Offset_px, l, active);
    cv::Mat jacobian(int(r0.size()), FittedParameters, CV_64F);
    const auto column = [&](int c, const std::vector<double>& r1, double h) {
        for (int i = 0; i < jacobian.rows; ++i) {
            jacobian.at<double>(i, c) = (r0[i] - r1[i]) / h;
        }
    };
    const double h = DifferenceStep;
    column(LimbColumn, Residuals(s, t, best.Offset_px + h, l, active), h);
    for (int k = 0; k < Shapes; ++k) {
        TShape q = p;
        q[k] += h;
        column(ShapeColumn + k, Residuals(s, search.TemplateOf(q), best.Offset_px, l, active), h);
    }
    column(SkyColumn, Residuals(s, t, best.Offset_px, {l.Sky + h, l.Height}, active), h);
    column(HeightColumn, Residuals(s, t, best.Offset_px, {l.Sky, l.Height * (1 + h)}, active),
           h * std::max(l.Height, LeastHeight));
    return jacobian;
}

// One standard error of the limb from J^T J of all six parameters at the minimum, the
// residuals' variance per pixel (samples closer than a pixel share its noise): the trade
// between brightness, blur, law and place is in it.
double OffsetError(const TEdgeSearch& search, const TShape& p, const TOffsetFit& best) {
    std::vector<bool> active(search.Samples.Size());
    const double cost =
        CostOf(search.Samples, search.TemplateOf(p), best.Offset_px, best.Fit.Levels, &active);
    const cv::Mat jacobian = Jacobian(search, p, best, active);
    if (jacobian.rows <= FittedParameters) {
        return INFINITY;
    }
    cv::Mat covariance;
    cv::invert(jacobian.t() * jacobian, covariance, cv::DECOMP_SVD);
    const double variance = cost / (jacobian.rows - FittedParameters) / search.Samples.Step;
    return std::sqrt(std::max(0.0, variance * covariance.at<double>(0, 0)));
}

// The misfit's rise that one standard error allows: the residuals' variance per pixel
// (samples closer than a pixel share its noise).
double AllowedRise(const TEdgeSearch& search, const TOffsetFit& best) {
    const double n = double(search.Samples.Size());
    return best.Fit.Cost / (n - FittedParameters) / search.Samples.Step;
}

// The limb's largest move over the laws that fit the mean within that rise: a law rising
// steeply inwards puts the limb at the edge's foot, far from a step's.
double LawDoubt(const TEdgeSearch& search, const TShape& shape, const TOffsetFit& best,
                double allowed) {
    double doubt = 0;
    for (double exponent = ExponentLowest; exponent <= ExponentHighest + ScanRounding;
         exponent += LawScanStep) {
        TEdgeSearch held = search;
        held.FixedExponent = exponent;
        const TShape p = Refine(held, {held.Cost(shape), shape}, ScanSimplexSteps);
        const TOffsetFit fit = BestOffset(held.Samples, held.TemplateOf(p));
        if (fit.Fit.Cost <= best.Fit.Cost + allowed) {
            doubt = std::max(doubt, std::abs(fit.Offset_px - best.Offset_px));
        }
    }
    return doubt;
}

// How far the limb may move, every other parameter (law, blur, brightness, sky) fitted
// again, before the misfit grows by the residuals' variance (the profile likelihood's
// one-sigma interval): the trade between them is far from linear where only the edge's foot
// is seen. Searched outwards each way, at most OffsetScanReach blur sigmas.
double OffsetDoubt(const TEdgeSearch& search, const TShape& shape, const TOffsetFit& best,
                   double sigma, double allowed) {
    const double reach = OffsetScanReach * sigma;
    double doubt = 0;
    for (const double direction : {-1.0, 1.0}) {
        TShape from = shape;
        for (double d = OffsetScanStep_px; d <= reach + ScanRounding; d += OffsetScanStep_px) {
            TEdgeSearch held = search;
            held.FixedOffset = best.Offset_px + direction * d;
            from = Refine(held, {held.Cost(from), from}, ScanSimplexSteps);
            if (held.Cost(from) > best.Fit.Cost + allowed) {
                break;
            }
            doubt = std::max(doubt, d);
        }
    }
    return doubt;
}

// One profile's limb within `search` of the mean's, the edge's height as the mean's and the
// sky the profile's own (its unclipped samples' mean less the edge).
std::optional<TEdgeOffset> ProfileLimb(const TSamples& s, const TClippedEdgeTemplate& t,
                                       const TEdgeFitResult& edge, double search) {
    const auto fitAt = [&](double x0) {
        TEdgeLevels l{0, edge.Levels.Height};
        double sky = 0, n = 0;
        for (std::size_t i = 0; i < s.Size(); ++i) {
            if (!(*s.Clipped)[i]) {
                sky += (*s.Values)[i] - EdgeValue(t, l, s.X(i) - x0);
                n += 1;
            }
        }
        l.Sky = n > 0 ? sky / n : 0.0;
        return TLevelFit{l, CostOf(s, t, x0, l, nullptr)};
    };
    const TOffsetFit fit = GridOffset(edge.Offset_px - search, edge.Offset_px + search, fitAt);
    if (!std::isfinite(fit.Fit.Cost)) {
        return std::nullopt;
    }
    const double rms = std::sqrt(fit.Fit.Cost / double(s.Size()));
    return TEdgeOffset{fit.Offset_px, rms / edge.Levels.Height};
}

} // namespace

std::optional<TEdgeFitResult> FitMeanEdge(const TMeanProfile& mean, double start, double step,
                                          double radius_px) {
    if (mean.Values.size() < 2 * FittedParameters) {
        return std::nullopt;
    }
    const double span = double(mean.Values.size() - 1) * step;
    const TEdgeSearch search{
        {&mean.Values, &mean.Clipped, start, step}, radius_px, -span, span, span / 2};
    const TShape p = MinimiseShape(search);
    const TClippedEdgeTemplate t = search.TemplateOf(p);
    const TOffsetFit best = BestOffset(search.Samples, t);
    const TEdgeLevels& l = best.Fit.Levels;
    if (!std::isfinite(best.Fit.Cost) || l.Height <= 0) {
        return std::nullopt;
    }
    TEdgeFitResult result;
    result.Offset_px = best.Offset_px;
    const double sigma = BlurOf(p, search.FwhmHighest).Fwhm_px / FwhmPerSigma;
    const double allowed = AllowedRise(search, best);
    result.OffsetError_px =
        std::max({OffsetError(search, p, best), OffsetDoubt(search, p, best, sigma, allowed),
                  LawDoubt(search, p, best, allowed)});
    result.Blur = BlurOf(p, search.FwhmHighest);
    result.Exponent = ExponentOf(p);
    result.Levels = l;
    result.LimbLevel = l.Height * t.At(0);
    result.Radius_px = radius_px;
    return result;
}

std::vector<std::optional<TEdgeOffset>>
ProfileLimbs(const std::vector<std::vector<double>>& profiles,
             const std::vector<std::vector<bool>>& clipped, double start, double step,
             const TEdgeFitResult& edge) {
    const double span = double(profiles.front().size() - 1) * step;
    const TClippedEdgeTemplate t(edge.Blur, edge.Exponent, edge.Radius_px, -span, span);
    const double search = edge.Blur.Fwhm_px / FwhmPerSigma + SearchBeyondSigma_px;
    std::vector<std::optional<TEdgeOffset>> limbs;
    for (std::size_t k = 0; k < profiles.size(); ++k) {
        limbs.push_back(ProfileLimb({&profiles[k], &clipped[k], start, step}, t, edge, search));
    }
    return limbs;
}
