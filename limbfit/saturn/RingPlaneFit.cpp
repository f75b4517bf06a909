#include "limbfit/saturn/RingPlaneFit.h"
#include "limbfit/AngleUnits.h"
#include "limbfit/Statistics.h"

#include "limbfit/clipped/ClippedChannel.h"
#include "limbfit/error/LimbError.h"
#include "limbfit/error/SaturnError.h"
#include "limbfit/rays/LimbRaySets.h"
#include "limbfit/rays/LimbRays.h"
#include "limbfit/rays/LimbSeed.h"
#include "limbfit/saturn/ModelLevenberg.h"
#include "limbfit/saturn/RingPlaneModel.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Larger rings are fitted on a reduced copy: 120 px of semi-major axis still place the edge to
// hundredths of a pixel, in a tenth of a second or two.
constexpr double MaxWorkingSemiMajor_px = 120;
// Around the rings: room for the widest blur's reach and a start that falls short of the tips.
constexpr double CropMarginShare = 0.3; // of the start's semi-major axis
constexpr double CropMargin_px = 12;
// The blur the fit starts from, crop pixels: a typical night's seeing.
constexpr double StartSigma_px = 1.5;
// A seed this elongated holds the rings (1 / sin B >= 2.2 at Saturn's widest opening); a
// globe that faint rings cross in front of is cut into a shorter shape.
constexpr double RingsInSeedElongation = 1.8;
// Directions tried for the rings' line, a degree apart over half a turn: within the fit's reach.
constexpr int AngleSteps = 180;
// Of the outer radius: the ansae's light, beyond the globe (0.44) and inside the A ring's edge;
// the sky beyond the tips and their blur.
constexpr double AnsaFrom = 0.55, AnsaTo = 0.95;
constexpr double SkyFrom = 1.35, SkyTo = 1.6;
// Along the rings' line: half a pixel places its half-light point to a fraction of the blur.
constexpr double LineStep_px = 0.5;
// Of the outer radius, the fitted pixels' inner bound: inside the B ring's outer edge (0.86),
// so that both edges of the Cassini division help place the A ring.
constexpr double InnerMaskRatio = 0.78;
// Rounds of masks and robust weights: the plain model, then two with Tukey's weights and the
// spread light.
constexpr int Rounds = 3;
// Of the A ring's pixels clipped, beyond which the rings give no result: a tenth unclipped
// still holds its level.
constexpr double ClippedShare = 0.9;
// In a grey picture no colour channel is less clipped: the lower bounds then hold the edge
// until a few per cent of the A ring's pixels remain below the full scale.
constexpr double GreyClippedShare = 0.98;
// Standard errors of the A ring's brightness it must stand out by: noise alone reaches five
// only by rare chance.
constexpr double RingSignificance = 5;
// Forward differences: a fiftieth of a crop pixel in the centre and axis, the angle moving the
// tips as far, a hundredth in the blur; the model's edges are ramped over half a pixel's
// sub-samples, so it moves smoothly at that scale.
constexpr double PositionStep_px = 0.02;
constexpr double SigmaStep_px = 0.01;
// The outline's least semi-major axis in the angle's step: a crop pixel.
constexpr double LeastSemiMajor_px = 1.0;
// The brightness scatter's least slope across the edge: an A ring of no light still divides.
constexpr double LeastSlope = 1e-12;

// The ring outline's parameters by index.
enum { CenterXParam, CenterYParam, SemiMajorParam, AngleParam, SigmaParam, RingParamCount };
constexpr int NonlinearCount = 5; // centre, semi-major axis, angle, blur

TRingOutline OutlineOf(const std::vector<double>& p) {
    return {p[CenterXParam], p[CenterYParam], p[SemiMajorParam], p[AngleParam],
            std::max(p[SigmaParam], SmallestSigma_px)};
}

struct TSelection {
    TRingPixels Pixels;
    int RingPixels = 0;    // inside the outer edge, clipped ones too
    int ClippedPixels = 0; // of those
};

bool InsideEllipse(double u, double v, double a, double b) {
    return (u * u) / (a * a) + (v * v) / (b * b) < 1;
}

// The globe's outline as seen from ring opening B (radians), its polar over equatorial radius
// `polarRatio`: minor over major axis.
double GlobeAxisRatio(double polarRatio, double ringOpening_rad) {
    return std::hypot(polarRatio * std::cos(ringOpening_rad), std::sin(ringOpening_rad));
}

// The pixels around the outer edge, from the B ring's outer part to the blur's reach beyond,
// off the globe and its blur; clipped pixels as lower bounds.
TSelection SelectPixels(const TRingCrop& crop, const TRingOutline& o, double s,
                        const std::vector<double>& weightOf) {
    TSelection sel;
    const double reach = BlurReach * o.Sigma_px + ReachMargin_px;
    const double globe = o.SemiMajor * crop.Zones.GlobeEquator;
    const double globeRatio =
        GlobeAxisRatio(crop.Zones.GlobePolarRatio, std::asin(std::min(s, 1.0)));
    const double c = std::cos(o.Angle_rad), sn = std::sin(o.Angle_rad);
    for (int y = 0; y < crop.Luma.rows; ++y) {
        for (int x = 0; x < crop.Luma.cols; ++x) {
            const double dx = x - o.CenterX, dy = y - o.CenterY;
            const double u = dx * c + dy * sn, v = -dx * sn + dy * c;
            const double r = RingPlaneRadius(o, s, x, y);
            if (!InsideEllipse(u, v, o.SemiMajor + reach, o.SemiMajor * s + reach) ||
                r < InnerMaskRatio ||
                InsideEllipse(u, v, globe + reach, globe * globeRatio + reach) ||
                !std::isfinite(crop.Luma.at<double>(y, x))) {
                continue;
            }
            const bool clipped = crop.Clipped.at<std::uint8_t>(y, x) != 0;
            if (r < 1) {
                ++sel.RingPixels;
                sel.ClippedPixels += clipped;
            }
            sel.Pixels.Index.push_back(y * crop.Luma.cols + x);
            sel.Pixels.Weight.push_back(weightOf.empty() ? 1.0 : weightOf[y * crop.Luma.cols + x]);
            sel.Pixels.Bound.push_back(clipped);
        }
    }
    return sel;
}

// Whether the A ring stands out of the scatter by RingSignificance of its standard error.
bool RingStandsOut(const TRingModelFit& fit, const TRingPixels& pixels, double variance) {
    double information = 0;
    for (std::size_t n = 0; n < fit.ACoverage.size(); ++n) {
        information += pixels.Weight[n] * fit.ACoverage[n] * fit.ACoverage[n];
    }
    return information > 0 && fit.Levels[0] > RingSignificance * std::sqrt(variance / information);
}

// Rings too thin across to be told from the blur: their tips alone place them.
bool ThinRings(const TRingOutline& o, double s) {
    return o.SemiMajor * s < BlurReach * o.Sigma_px + ReachMargin_px;
}

TLimbFit Result(const TRingCrop& crop, const TModelRun& run, const TSelection& sel, double s,
                double variance, double plainSemiMajor) {
    const TRingPixels& pixels = sel.Pixels;
    const double clippedShare = double(sel.ClippedPixels) / std::max(sel.RingPixels, 1);
    const double f = crop.Factor;
    const TRingOutline o = OutlineOf(run.Params);
    cv::Mat covariance;
    cv::invert(run.Normal, covariance, cv::DECOMP_SVD);
    const double statistical =
        f * f * variance * std::max(covariance.at<double>(SemiMajorParam, SemiMajorParam), 0.0);
    const double sigma = f * o.Sigma_px;
    TLimbFit result;
    result.Diameter_px = 2 * f * o.SemiMajor;
    SetRingPlaneError(result, {statistical, sigma, o.Sigma_px, f, ThinRings(o, s), clippedShare,
                               o.SemiMajor - plainSemiMajor});
    result.CenterX = crop.OriginX + f * o.CenterX;
    result.CenterY = crop.OriginY + f * o.CenterY;
    result.Angle_deg = AxisAngle_deg(o.Angle_rad);
    result.AxisRatio = s;
    result.PointsUsed = int(
        std::count_if(pixels.Weight.begin(), pixels.Weight.end(), [](double w) { return w > 0; }));
    // The brightness scatter as a distance across the A ring's blurred edge.
    const double slope = std::abs(run.Fit.Levels[0]) / (o.Sigma_px * std::sqrt(2 * Pi));
    result.Residual_px = f * std::sqrt(variance) / std::max(slope, LeastSlope);
    result.BlurSigma_px = sigma;
    return result;
}

// Rings nearly edge-on, or faint, may stay below the seed's threshold: a round seed is the
// globe, the rings reach RingOuterRatio times further along its equator.
double StartSemiMajor(const TLimbSeed& seed, const TLimbModel& model) {
    if (seed.Elongation >= RingsInSeedElongation) {
        return seed.Radius;
    }
    return seed.Radius *
           (model.RingOuterRatio > 0 ? model.RingOuterRatio : 1 / model.RingZones.GlobeEquator);
}

// The rings' line: the direction through the centre along which the light beyond the globe
// is greatest on both sides. The seed's own long axis may follow the globe alone.
double StartAngle(const TLumaSampler& sampler, double cx, double cy, double semiMajor) {
    double best = -INFINITY, bestAngle = 0;
    for (int k = 0; k < AngleSteps; ++k) {
        const double angle = Pi * k / AngleSteps;
        const double c = std::cos(angle), s = std::sin(angle);
        double sum = 0;
        for (double r = AnsaFrom * semiMajor; r <= AnsaTo * semiMajor; r += 1) {
            for (const double side : {-r, r}) {
                const double value = sampler.At(cx + side * c, cy + side * s);
                sum += std::isfinite(value) ? value : 0.0;
            }
        }
        if (sum > best) {
            best = sum, bestAngle = angle;
        }
    }
    return bestAngle;
}

// Where the light along the rings' line (both sides averaged, so that a sky gradient cancels)
// falls to half-way between the ansae and the sky: a start close to the tips, which the
// seed's threshold and blur miss by pixels.
double LineReach(const TLumaSampler& sampler, double cx, double cy, double angle,
                 double semiMajor) {
    const double c = std::cos(angle), s = std::sin(angle);
    std::vector<double> radii, profile, ansae, sky;
    for (double r = 0; r <= SkyTo * semiMajor; r += LineStep_px) {
        const double a = sampler.At(cx + r * c, cy + r * s), b = sampler.At(cx - r * c, cy - r * s);
        const double mean = std::isfinite(a) ? (std::isfinite(b) ? (a + b) / 2 : a) : b;
        if (!std::isfinite(mean)) {
            continue;
        }
        radii.push_back(r);
        profile.push_back(mean);
        if (r >= AnsaFrom * semiMajor && r <= AnsaTo * semiMajor) {
            ansae.push_back(mean);
        } else if (r >= SkyFrom * semiMajor) {
            sky.push_back(mean);
        }
    }
    if (ansae.empty() || profile.empty()) {
        return semiMajor;
    }
    const double low =
        sky.empty() ? *std::min_element(profile.begin(), profile.end()) : UpperMedian(sky);
    const double half = (UpperMedian(ansae) + low) / 2;
    for (std::size_t k = profile.size(); k-- > 0;) {
        if (profile[k] > half && radii[k] > AnsaFrom * semiMajor) {
            return radii[k];
        }
    }
    return semiMajor;
}

// The forward-difference steps at `p`.
std::vector<double> RingSteps(const std::vector<double>& p) {
    std::vector<double> steps(RingParamCount, PositionStep_px);
    steps[AngleParam] = PositionStep_px / std::max(p[SemiMajorParam], LeastSemiMajor_px);
    steps[SigmaParam] = SigmaStep_px;
    return steps;
}

// The bounds below: the blur's alone.
std::vector<double> RingLowest() {
    std::vector<double> lowest(RingParamCount, -INFINITY);
    lowest[SigmaParam] = SmallestSigma_px;
    return lowest;
}

// Why the rounds stop at selection `sel`: too few pixels, or most of the A ring clipped.
std::optional<TLimbNoFit> SelectionRefused(const TSelection& sel, double clippedShare) {
    if (int(sel.Pixels.Index.size()) < MinimumPixels) {
        return TLimbNoFit::TooFewPoints;
    }
    if (sel.ClippedPixels > clippedShare * sel.RingPixels) {
        return TLimbNoFit::Clipped;
    }
    return std::nullopt;
}

// The pixels again with Tukey's weights from the model at `p`, and the light spread wider than
// the blur by the last fit's `levels`.
TSelection Reweighted(const TRingCrop& crop, const std::vector<double>& p, double s,
                      const std::vector<double>& levels, TSelection sel,
                      std::vector<double>& weights) {
    std::fill(sel.Pixels.Weight.begin(), sel.Pixels.Weight.end(), 1.0);
    weights =
        RobustWeights(crop.Luma, sel.Pixels, SolveRingModel(crop, OutlineOf(p), s, sel.Pixels));
    sel = SelectPixels(crop, OutlineOf(p), s, weights);
    sel.Pixels.Spread = SpreadLight(crop, OutlineOf(p), s, levels, SpreadWidths(OutlineOf(p)));
    return sel;
}

// The fit from `p` in rounds of pixel selection and robust weights, the later ones with the
// spread light; `sel` the last round's pixels, `plainSemiMajor` the first round's edge. Nullopt
// (reason in `why`) for too few pixels, most of the A ring clipped, or a fit that does not settle.
std::optional<TModelRun> FitRounds(const TRingCrop& crop, std::vector<double> p, double s,
                                   double clippedShare, TSelection& sel, double& plainSemiMajor,
                                   TLimbNoFit& why) {
    TModelRun run;
    std::vector<double> weights;
    for (int round = 0; round < Rounds; ++round) {
        sel = SelectPixels(crop, OutlineOf(p), s, weights);
        if (const auto refused = SelectionRefused(sel, clippedShare)) {
            why = *refused;
            return std::nullopt;
        }
        if (round > 0) {
            sel = Reweighted(crop, p, s, run.Fit.Levels, std::move(sel), weights);
        }
        const TRingPixels& pixels = sel.Pixels;
        const TModelProblem problem{[&](const std::vector<double>& q) {
                                        return SolveRingModel(crop, OutlineOf(q), s, pixels);
                                    },
                                    RingSteps(p), RingLowest()};
        run = MinimiseModel(problem, p, pixels, ModelIterations);
        plainSemiMajor = round == 0 ? run.Params[SemiMajorParam] : plainSemiMajor;
        p = run.Params;
        if (!run.Fit.Solved) {
            break;
        }
    }
    if (!run.Fit.Solved || !run.Settled || !std::isfinite(p[SemiMajorParam]) ||
        run.Normal.empty()) {
        why = TLimbNoFit::NoLimbProfile;
        return std::nullopt;
    }
    return run;
}

// The parameters the fit starts from: the seed's centre, the rings' line `angle` and the
// semi-major axis `start` (picture pixels) in the crop, and a typical blur.
std::vector<double> StartParams(const TRingCrop& crop, const TLimbSeed& seed, double start,
                                double angle) {
    const double f = crop.Factor;
    std::vector<double> p(RingParamCount);
    p[CenterXParam] = (seed.CenterX - crop.OriginX) / f;
    p[CenterYParam] = (seed.CenterY - crop.OriginY) / f;
    p[SemiMajorParam] = start / f;
    p[AngleParam] = angle;
    p[SigmaParam] = StartSigma_px;
    return p;
}

// The spread light may share the A ring's light where the zones blur together: whether the
// A ring stands out without it at `params`.
bool StandsOutUnspread(const TRingCrop& crop, const std::vector<double>& params, double s,
                       const TSelection& sel) {
    TRingPixels unspread = sel.Pixels;
    unspread.Spread.clear();
    const TRingModelFit bare = SolveRingModel(crop, OutlineOf(params), s, unspread);
    return bare.Solved &&
           RingStandsOut(bare, unspread, ResidualVariance(bare, unspread, NonlinearCount));
}

} // namespace

std::optional<TRingPlaneSolution> SolveRingPlane(const cv::Mat& picture, const TLimbModel& model,
                                                 TLimbNoFit& why) {
    const auto seed = FindLimbSeed(picture);
    if (!seed) {
        why = TLimbNoFit::NoBody;
        return std::nullopt;
    }
    const TLumaSampler sampler(picture);
    const double seedReach = StartSemiMajor(*seed, model);
    const double angle = StartAngle(sampler, seed->CenterX, seed->CenterY, seedReach);
    const double start = LineReach(sampler, seed->CenterX, seed->CenterY, angle, seedReach);
    TRingPlaneSolution solved;
    solved.Crop = CropAround(sampler, seed->CenterX, seed->CenterY, start,
                             CropMargin_px + CropMarginShare * start, MaxWorkingSemiMajor_px);
    solved.Crop.Zones = model.RingZones;
    const TRingCrop& crop = solved.Crop;
    solved.AxisRatio = std::clamp(model.AxisRatio, 0.0, 1.0);
    TSelection sel;
    const std::vector<double> p0 = StartParams(crop, *seed, start, angle);
    double plain = 0;
    auto run = FitRounds(crop, p0, solved.AxisRatio, ClippedShare, sel, plain, why);
    if (!run && why == TLimbNoFit::Clipped && !LeastClippedChannel(picture)) {
        run = FitRounds(crop, p0, solved.AxisRatio, GreyClippedShare, sel, plain, why);
    }
    if (!run) {
        return std::nullopt;
    }
    if (std::abs(crop.Factor * run->Params[SemiMajorParam] / start - 1) > StrayShare) {
        why = TLimbNoFit::Implausible;
        return std::nullopt;
    }
    if (!StandsOutUnspread(crop, run->Params, solved.AxisRatio, sel)) {
        why = TLimbNoFit::NotClear;
        return std::nullopt;
    }
    const double variance = ResidualVariance(run->Fit, sel.Pixels, NonlinearCount);
    solved.Outline = OutlineOf(run->Params);
    solved.Fit = Result(crop, *run, sel, solved.AxisRatio, variance, plain);
    return solved;
}

std::optional<TLimbFit> FitRingPlane(const cv::Mat& picture, const TLimbModel& model,
                                     TLimbNoFit& why) {
    const auto solved = SolveRingPlane(picture, model, why);
    return solved ? std::optional<TLimbFit>(solved->Fit) : std::nullopt;
}
