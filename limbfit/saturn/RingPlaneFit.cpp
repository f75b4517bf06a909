#include "limbfit/saturn/RingPlaneFit.h"
#include "limbfit/AngleUnits.h"
#include "limbfit/Statistics.h"

#include "limbfit/clipped/ClippedChannel.h"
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

constexpr double MaxWorkingSemiMajor_px = 120; // larger rings are fitted on a reduced copy
constexpr double CropMarginShare = 0.3;        // of the seed's radius, around the rings
constexpr double CropMargin_px = 12;
constexpr double StartSigma_px = 1.5;
// A seed this elongated holds the rings (1 / sin B >= 2.2 at Saturn's widest opening); a
// globe that faint rings cross in front of is cut into a shorter shape.
constexpr double RingsInSeedElongation = 1.8;
constexpr int AngleSteps = 180;                  // tried for the rings' line, over half a turn
constexpr double AnsaFrom = 0.55, AnsaTo = 0.95; // of the outer radius: the ansae's light
constexpr double SkyFrom = 1.35, SkyTo = 1.6;    // of the outer radius: sky beyond the tips
constexpr double LineStep_px = 0.5;
constexpr double SmallestSigma_px = 0.2;
constexpr double BlurReach = 3;         // sigmas beyond the outer edge that take part
constexpr double InnerMaskRatio = 0.78; // of the outer radius: the B ring's outer part and out
constexpr int Rounds = 3;               // of masks and robust weights
constexpr int MaxIterations = 25;
constexpr int MinimumPixels = 60;
constexpr double ClippedShare = 0.9; // of the A ring's pixels
// In a grey picture no colour channel is less clipped: the lower bounds then hold the edge
// until a few per cent of the A ring's pixels remain below the full scale.
constexpr double GreyClippedShare = 0.98;
constexpr double RingSignificance = 5; // standard errors of the A ring's brightness
constexpr double StrayShare = 0.25;    // of the seed's radius
constexpr int NonlinearCount = 5;      // centre, semi-major axis, angle, blur

TRingOutline OutlineOf(const std::vector<double>& p) {
    return {p[0], p[1], p[2], p[3], std::max(p[4], SmallestSigma_px)};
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
    const double statistical = f * f * variance * std::max(covariance.at<double>(2, 2), 0.0);
    const double sigma = f * o.Sigma_px;
    TLimbFit result;
    result.Diameter_px = 2 * f * o.SemiMajor;
    SetRingPlaneError(result, {statistical, sigma, o.Sigma_px, f, ThinRings(o, s), clippedShare,
                               o.SemiMajor - plainSemiMajor});
    result.CenterX = crop.OriginX + f * o.CenterX;
    result.CenterY = crop.OriginY + f * o.CenterY;
    const double angle = std::remainder(o.Angle_rad, Pi) / DegreesToRadians;
    result.Angle_deg = angle <= -90 ? angle + 180 : angle;
    result.AxisRatio = s;
    result.PointsUsed = int(
        std::count_if(pixels.Weight.begin(), pixels.Weight.end(), [](double w) { return w > 0; }));
    // The brightness scatter as a distance across the A ring's blurred edge.
    const double slope = std::abs(run.Fit.Levels[0]) / (o.Sigma_px * std::sqrt(2 * Pi));
    result.Residual_px = f * std::sqrt(variance) / std::max(slope, 1e-12);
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
        if (int(sel.Pixels.Index.size()) < MinimumPixels) {
            why = TLimbNoFit::TooFewPoints;
            return std::nullopt;
        }
        if (sel.ClippedPixels > clippedShare * sel.RingPixels) {
            why = TLimbNoFit::Clipped;
            return std::nullopt;
        }
        if (round > 0) {
            std::fill(sel.Pixels.Weight.begin(), sel.Pixels.Weight.end(), 1.0);
            weights = RobustWeights(crop.Luma, sel.Pixels,
                                    SolveRingModel(crop, OutlineOf(p), s, sel.Pixels));
            sel = SelectPixels(crop, OutlineOf(p), s, weights);
            sel.Pixels.Spread =
                SpreadLight(crop, OutlineOf(p), s, run.Fit.Levels, SpreadWidths(OutlineOf(p)));
        }
        const TRingPixels& pixels = sel.Pixels;
        const TModelProblem problem{[&](const std::vector<double>& q) {
                                        return SolveRingModel(crop, OutlineOf(q), s, pixels);
                                    },
                                    {0.02, 0.02, 0.02, 0.02 / std::max(p[2], 1.0), 0.01},
                                    {-INFINITY, -INFINITY, -INFINITY, -INFINITY, SmallestSigma_px}};
        run = MinimiseModel(problem, p, pixels, MaxIterations);
        if (round == 0) {
            plainSemiMajor = run.Params[2];
        }
        p = run.Params;
        if (!run.Fit.Solved) {
            break;
        }
    }
    if (!run.Fit.Solved || !run.Settled || !std::isfinite(p[2]) || run.Normal.empty()) {
        why = TLimbNoFit::NoLimbProfile;
        return std::nullopt;
    }
    return run;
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
    const double f = crop.Factor;
    solved.AxisRatio = std::clamp(model.AxisRatio, 0.0, 1.0);
    TSelection sel;
    const std::vector<double> p0 = {(seed->CenterX - crop.OriginX) / f,
                                    (seed->CenterY - crop.OriginY) / f, start / f, angle,
                                    StartSigma_px};
    double plain = 0;
    auto run = FitRounds(crop, p0, solved.AxisRatio, ClippedShare, sel, plain, why);
    if (!run && why == TLimbNoFit::Clipped && !LeastClippedChannel(picture)) {
        run = FitRounds(crop, p0, solved.AxisRatio, GreyClippedShare, sel, plain, why);
    }
    if (!run) {
        return std::nullopt;
    }
    if (std::abs(f * run->Params[2] / start - 1) > StrayShare) {
        why = TLimbNoFit::Implausible;
        return std::nullopt;
    }
    const double variance = ResidualVariance(run->Fit, sel.Pixels, NonlinearCount);
    // The spread light may share the A ring's light where the zones blur together: the A ring
    // must stand out without it.
    TRingPixels unspread = sel.Pixels;
    unspread.Spread.clear();
    const TRingModelFit bare =
        SolveRingModel(crop, OutlineOf(run->Params), solved.AxisRatio, unspread);
    if (!bare.Solved ||
        !RingStandsOut(bare, unspread, ResidualVariance(bare, unspread, NonlinearCount))) {
        why = TLimbNoFit::NotClear;
        return std::nullopt;
    }
    solved.Outline = OutlineOf(run->Params);
    solved.Fit = Result(crop, *run, sel, solved.AxisRatio, variance, plain);
    return solved;
}

std::optional<TLimbFit> FitRingPlane(const cv::Mat& picture, const TLimbModel& model,
                                     TLimbNoFit& why) {
    const auto solved = SolveRingPlane(picture, model, why);
    return solved ? std::optional<TLimbFit>(solved->Fit) : std::nullopt;
}
