#include "limbfit/saturn/SaturnGlobeFit.h"
#include "limbfit/AngleUnits.h"
#include "limbfit/error/LimbError.h"
#include "limbfit/error/SaturnError.h"

#include "limbfit/rays/LimbRaySets.h"
#include "limbfit/saturn/ModelLevenberg.h"
#include "limbfit/saturn/RingPlaneFit.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Of the semi-minor axis, at least, fitted inside the limb: the a + b mu law's reach, the
// rings' footprint crossing it modelled rather than cut away.
constexpr double GlobeInwardShare = 0.3;
// The Sun's directions tried before the fit, around the disk: 45 degrees apart, within the
// fit's reach of the truth.
constexpr int SunDirections = 8;
constexpr int Rounds = 2; // the second with robust weights and the spread light
// Of the pixels about the limb clipped, beyond which no result: the light law and blur then
// trade with the size (90 % left results 0.3 to 0.5 % off at about 2 sigma).
constexpr double ClippedShare = 0.25;
// Forward differences: a fiftieth of a crop pixel in the axis, a hundredth in the blur and a
// hundredth of a radian in the Sun's direction; the model moves smoothly at that scale.
constexpr double SemiMajorStep_px = 0.02;
constexpr double SigmaStep_px = 0.01;
constexpr double SunStep_rad = 0.01;
// The globe's least semi-major axis: a crop pixel.
constexpr double LeastSemiMajor_px = 1.0;

// Parameters: globe semi-major axis, blur sigma, the Sun's direction around the disk.
enum { SemiMajorParam, SigmaParam, SunParam };

TGlobeView ViewOf(const std::vector<double>& p, const TLimbModel& model, double frontSign) {
    const double s = std::clamp(model.RingAxisRatio, 0.0, 1.0);
    const double phase = model.PhaseAngle_deg * DegreesToRadians;
    TGlobeView view;
    view.SemiMajor = p[SemiMajorParam];
    view.AxisRatio = std::clamp(model.AxisRatio, LeastAxisRatio, 1.0);
    view.FrontSign = frontSign;
    view.CosB = std::sqrt(1 - s * s);
    view.SunU = std::sin(phase) * std::cos(p[SunParam]);
    view.SunV = std::sin(phase) * std::sin(p[SunParam]);
    view.SunW = std::cos(phase);
    return view;
}

bool InsideEllipse(double u, double v, double a, double b) {
    return a > 0 && b > 0 && (u * u) / (a * a) + (v * v) / (b * b) < 1;
}

// The pixels around the globe's limb, from the blur's reach outside to a share of the
// semi-minor axis inside; clipped ones as lower bounds.
TRingPixels LimbPixels(const TRingCrop& crop, const TRingOutline& rings, const TGlobeView& globe,
                       double sigma, const std::vector<double>& weights) {
    TRingPixels pixels;
    const double reach = BlurReach * sigma + ReachMargin_px;
    const double b = globe.SemiMajor * globe.AxisRatio;
    const double inward = std::max(reach, GlobeInwardShare * b);
    const double c = std::cos(rings.Angle_rad), sn = std::sin(rings.Angle_rad);
    for (int y = 0; y < crop.Luma.rows; ++y) {
        for (int x = 0; x < crop.Luma.cols; ++x) {
            const double dx = x - rings.CenterX, dy = y - rings.CenterY;
            const double u = dx * c + dy * sn, v = -dx * sn + dy * c;
            if (!InsideEllipse(u, v, globe.SemiMajor + reach, b + reach) ||
                InsideEllipse(u, v, globe.SemiMajor - inward, b - inward) ||
                !std::isfinite(crop.Luma.at<double>(y, x))) {
                continue;
            }
            const int index = y * crop.Luma.cols + x;
            pixels.Index.push_back(index);
            pixels.Weight.push_back(weights.empty() ? 1.0 : weights[index]);
            pixels.Bound.push_back(crop.Clipped.at<std::uint8_t>(y, x) != 0);
        }
    }
    return pixels;
}

// A globe clipped over most of the band about its limb leaves its light law and blur free
// to trade with its size: no result rather than an error.
bool MostlyClipped(const TRingPixels& pixels) {
    const auto clipped = std::count(pixels.Bound.begin(), pixels.Bound.end(), true);
    return double(clipped) > ClippedShare * double(pixels.Bound.size());
}

struct TGlobeProblem {
    const TRingCrop& Crop;
    const TRingPlaneSolution& Rings;
    const TLimbModel& Model;
    double FrontSign = 1;
    bool ShadowOnRings = true;

    TGlobeView View(const std::vector<double>& p) const {
        TGlobeView view = ViewOf(p, Model, FrontSign);
        view.ShadowOnRings = ShadowOnRings;
        return view;
    }

    TRingModelFit Evaluate(const std::vector<double>& p, const TRingPixels& pixels) const {
        TRingOutline outline = Rings.Outline;
        outline.Sigma_px = std::max(p[SigmaParam], SmallestSigma_px);
        const TGlobeView view = View(p);
        return SolveRingModel(Crop, outline, Rings.AxisRatio, pixels, &view);
    }
};

// Which side of the rings is nearer, where the Sun stands and whether the globe's shadow
// shows on the rings: the choice whose model fits the start best.
void ChooseSides(TGlobeProblem& problem, std::vector<double>& p, const TRingPixels& pixels) {
    double best = INFINITY;
    double bestFront = 1, bestSun = 0;
    bool bestShadow = false;
    const bool phased = problem.Model.PhaseAngle_deg > PhaseNegligible_deg;
    for (const bool shadow : {false, true}) {
        for (const double front : {1.0, -1.0}) {
            for (int k = 0; k < (phased ? SunDirections : 1); ++k) {
                problem.FrontSign = front;
                problem.ShadowOnRings = shadow;
                p[SunParam] = 2 * Pi * k / SunDirections;
                const TRingModelFit fit = problem.Evaluate(p, pixels);
                const double cost = fit.Solved ? WeightedCost(fit, pixels) : INFINITY;
                if (cost < best) {
                    best = cost, bestFront = front, bestSun = p[SunParam], bestShadow = shadow;
                }
            }
        }
    }
    problem.FrontSign = bestFront;
    problem.ShadowOnRings = bestShadow;
    p[SunParam] = bestSun;
}

// The globe's semi-major axis and blur, and the Sun's direction when the phase shows it.
TModelRun MinimiseGlobe(const TGlobeProblem& problem, std::vector<double>& p,
                        const TRingPixels& pixels) {
    TModelProblem minimised{
        [&](const std::vector<double>& q) { return problem.Evaluate(q, pixels); },
        {SemiMajorStep_px, SigmaStep_px, SunStep_rad},
        {LeastSemiMajor_px, SmallestSigma_px, -INFINITY}};
    if (problem.Model.PhaseAngle_deg <= PhaseNegligible_deg) {
        minimised.Evaluate = [&](const std::vector<double>& q) {
            return problem.Evaluate({q[SemiMajorParam], q[SigmaParam], 0}, pixels);
        };
        minimised.Steps.pop_back();
        minimised.Lowest.pop_back();
    }
    const std::vector<double> start(p.begin(), p.begin() + minimised.Steps.size());
    TModelRun run = MinimiseModel(minimised, start, pixels, ModelIterations);
    std::copy(run.Params.begin(), run.Params.end(), p.begin());
    return run;
}

TLimbFit Result(const TRingPlaneSolution& rings, const TModelRun& run, const TRingPixels& pixels,
                const TLimbModel& model, double plainSemiMajor) {
    const double f = rings.Crop.Factor;
    const double variance = ResidualVariance(run.Fit, pixels, int(run.Params.size()));
    cv::Mat covariance;
    cv::invert(run.Normal, covariance, cv::DECOMP_SVD);
    const double statistical = f * f * variance * std::max(covariance.at<double>(0, 0), 0.0);
    const double sigma = f * std::max(run.Params[SigmaParam], SmallestSigma_px);
    TLimbFit result = rings.Fit;
    result.Diameter_px = 2 * f * run.Params[SemiMajorParam];
    SetGlobeLimbError(result, statistical, sigma, f, run.Params[SemiMajorParam] - plainSemiMajor);
    result.AxisRatio = model.AxisRatio;
    result.PointsUsed = int(
        std::count_if(pixels.Weight.begin(), pixels.Weight.end(), [](double w) { return w > 0; }));
    result.BlurSigma_px = sigma;
    result.BlurCorrection_px = 0;
    return result;
}

// The pixels about the limb again with Tukey's weights from the model at `p`, and the light
// spread wider than the blur by the last fit's `levels`.
TRingPixels Reweighted(const TGlobeProblem& problem, const std::vector<double>& p,
                       const TRingPixels& pixels, const std::vector<double>& levels) {
    const TRingPlaneSolution& rings = problem.Rings;
    const std::vector<double> weights =
        RobustWeights(rings.Crop.Luma, pixels, problem.Evaluate(p, pixels));
    TRingPixels reweighted =
        LimbPixels(rings.Crop, rings.Outline, ViewOf(p, problem.Model, 1), p[SigmaParam], weights);
    TRingOutline outline = rings.Outline;
    outline.Sigma_px = std::max(p[SigmaParam], SmallestSigma_px);
    const TGlobeView view = problem.View(p);
    reweighted.Spread =
        SpreadLight(rings.Crop, outline, rings.AxisRatio, levels, SpreadWidths(outline), &view);
    return reweighted;
}

// The fit's rounds from `p` on, the second with the robust weights and the spread light;
// `pixels` the last round's, `plainSemiMajor` the first round's axis. Nullopt (reason in `why`)
// for too few pixels or a limb clipped over much of its band.
std::optional<TModelRun> FitGlobeRounds(TGlobeProblem& problem, std::vector<double>& p,
                                        TRingPixels& pixels, double& plainSemiMajor,
                                        TLimbNoFit& why) {
    const TRingPlaneSolution& rings = problem.Rings;
    TModelRun run;
    for (int round = 0; round < Rounds; ++round) {
        pixels =
            LimbPixels(rings.Crop, rings.Outline, ViewOf(p, problem.Model, 1), p[SigmaParam], {});
        if (int(pixels.Index.size()) < MinimumPixels || (round == 0 && MostlyClipped(pixels))) {
            why = int(pixels.Index.size()) < MinimumPixels ? TLimbNoFit::TooFewPoints
                                                           : TLimbNoFit::Clipped;
            return std::nullopt;
        }
        if (round == 0) {
            ChooseSides(problem, p, pixels);
        } else {
            pixels = Reweighted(problem, p, pixels, run.Fit.Levels);
        }
        run = MinimiseGlobe(problem, p, pixels);
        plainSemiMajor = round == 0 ? p[SemiMajorParam] : plainSemiMajor;
        if (!run.Fit.Solved) {
            break;
        }
    }
    return run;
}

// The globe's limb fitted with the rings' centre, angle and footprint held; nullopt (reason
// in `why`) for too few pixels, a limb clipped over much of its band, a fit that does not
// settle or one that strays from the rings' own scale.
std::optional<TLimbFit> FitGlobeLimb(const TRingPlaneSolution& rings, const TLimbModel& model,
                                     TLimbNoFit& why) {
    const double start = rings.Outline.SemiMajor / model.RingOuterRatio;
    std::vector<double> p = {start, rings.Outline.Sigma_px, 0};
    TGlobeProblem problem{rings.Crop, rings, model};
    TRingPixels pixels;
    double plainSemiMajor = start;
    const auto run = FitGlobeRounds(problem, p, pixels, plainSemiMajor, why);
    if (!run) {
        return std::nullopt;
    }
    if (!run->Fit.Solved || !run->Settled || run->Normal.empty()) {
        why = TLimbNoFit::NoLimbProfile;
        return std::nullopt;
    }
    if (std::abs(p[SemiMajorParam] / start - 1) > StrayShare) {
        why = TLimbNoFit::Implausible;
        return std::nullopt;
    }
    return Result(rings, *run, pixels, model, plainSemiMajor);
}

} // namespace

std::optional<TLimbFit> FitSaturnGlobe(const cv::Mat& picture, const TLimbModel& model,
                                       TLimbNoFit& why) {
    TLimbModel ringModel;
    ringModel.Outline = TLimbOutline::Rings;
    ringModel.AxisRatio = model.RingAxisRatio;
    ringModel.RingOuterRatio = model.RingOuterRatio;
    ringModel.RingZones = model.RingZones;
    const auto rings = SolveRingPlane(picture, ringModel, why);
    if (!rings) {
        return std::nullopt;
    }
    // The globe's diameter as the rings' outer edge gives it, at the known ratio of the radii.
    TLimbFit fromRings = GlobeFromRings(rings->Fit, model.RingOuterRatio);
    fromRings.AxisRatio = model.AxisRatio;
    TLimbNoFit limbWhy = TLimbNoFit::NoLimbProfile;
    const auto limb = FitGlobeLimb(*rings, model, limbWhy);
    return limb ? CombineGlobeAndRings(*limb, fromRings) : fromRings;
}
