#include "limbfit/LimbFit.h"
#include "limbfit/AngleUnits.h"

#include "limbfit/clipped/ClippedChannel.h"
#include "limbfit/clipped/ClippedLimbFit.h"
#include "limbfit/edge/EdgeModel.h"
#include "limbfit/ellipse/EllipseFit.h"
#include "limbfit/error/LimbError.h"
#include "limbfit/profiles/LimbLawChoice.h"
#include "limbfit/profiles/LimbProfiles.h"
#include "limbfit/rays/LimbGate.h"
#include "limbfit/rays/LimbRaySets.h"
#include "limbfit/rays/LimbRays.h"
#include "limbfit/rays/LimbSeed.h"
#include "limbfit/saturn/RingPlaneFit.h"
#include "limbfit/saturn/SaturnGlobeFit.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Of the seed's contrast per pixel, the least edge a seed ray takes: a limb blurred over even
// 6 sigmas falls by far more, the noise's slopes on a dark sky by less.
constexpr double WeakEdgeShare = 0.02;
// Of the semi-minor axis, at most profiled inwards: the near-limb shape of the limb laws holds
// no deeper on a small disk; chosen on the default rendered set.
constexpr double InwardShare = 0.4;
// Of a bare surface's lit depth along the Sun's ray, at most profiled inwards: the profiles
// stay clear of the terminator, which they cross obliquely.
constexpr double LitDepthShare = 0.25;
// Times the blur's reach, at most, for a bare surface: four reaches still show a clipped rim's
// height, and a 2000 px Mars stays quick and keeps its limb.
constexpr double DeepReachFactor = 4;
// Of the semi-minor axis, at most profiled inwards across latitude bands: half the general
// reach; 15 % and 30 % left small Jupiters 4 to 8 % off on some rendered sets.
constexpr double BandedInwardShare = 0.2;
constexpr double QuadraturePhase_deg = 90; // beyond it the lit part is a crescent
constexpr int GreenChannel = 1;            // of blue, green, red (OpenCV's order)
// The first profiles reach half the semi-minor axis each way, within one and four shortest
// seed windows: deep enough for any blur, short of a small disk's centre.
constexpr double FirstReachShare = 0.5;
constexpr double FirstReachWindows = 4;

// The direction of the Sun as the picture shows it: the first harmonic of the limb's edge
// strength around the centre (the dark limb has weak or no edges), about its mean so that
// rays lost at the frame's edge do not pull it.
double SunAngle(const TLimbPoints& limb, const TEllipse& e) {
    const double count = double(limb.Strengths.size() + limb.Silent.size());
    double mean = 0;
    for (double strength : limb.Strengths) {
        mean += strength / count;
    }
    double sx = 0, sy = 0;
    for (std::size_t k = 0; k < limb.Points.size(); ++k) {
        const double a = std::atan2(limb.Points[k].Y - e.CenterY, limb.Points[k].X - e.CenterX);
        sx += (limb.Strengths[k] - mean) * std::cos(a);
        sy += (limb.Strengths[k] - mean) * std::sin(a);
    }
    for (const TPoint2& dir : limb.Silent) {
        sx -= mean * dir.X;
        sy -= mean * dir.Y;
    }
    return std::atan2(sy, sx);
}

// How far in the limb model is fitted. On a small disk the near-limb shape of the general
// model holds over a part of the radius only. A bare surface's parts hold all the way in, and
// reach as far for its rim to be told from its lit part where the rim is clipped; but short
// of the terminator, which the profiles cross obliquely.
double InwardReach(const TLimbModel& model, const TEllipse& e, double reach, double share) {
    const double part = share * e.SemiMajor * e.AxisRatio;
    if (!model.BareSurface) {
        return std::min(reach, part + ReachMargin_px);
    }
    const double lit = e.SemiMajor * (1 + std::cos(model.PhaseAngle_deg * DegreesToRadians));
    return std::max(reach, std::min({part, LitDepthShare * lit, (DeepReachFactor - 1) * reach}) +
                               ReachMargin_px);
}

TEllipse StartEllipse(const TLimbSeed& seed, const TLimbModel& model) {
    double radius = seed.Radius;
    if (model.Outline == TLimbOutline::Globe && model.RingOuterRatio > 0 &&
        seed.Elongation > RingsElongation) {
        radius /= model.RingOuterRatio;
    }
    return {seed.CenterX, seed.CenterY, radius, seed.Angle_rad,
            std::clamp(model.AxisRatio, LeastAxisRatio, 1.0)};
}

std::optional<TLimbFit> FitAcross(const TLumaSampler& sampler, const TLimbModel& model,
                                  const TEllipse& start, const TLimbPoints& limb, TEllipseFit fit,
                                  double sunAngle, TLimbPart part, double reach, double inward,
                                  bool measureClipped, TLimbNoFit& why);
std::optional<TLimbFit> FitAcrossBands(const TLumaSampler& sampler, const TLimbModel& model,
                                       const TEllipse& start, const TLimbPoints& limb,
                                       const TEllipseFit& fit, double sunAngle, TLimbPart part,
                                       double reach, bool measureClipped, TLimbNoFit& why);

// From the seed rays' first fit on: the limb model's blur, the normals, the model's limb
// points and the last fit, on the given part of the limb.
std::optional<TLimbFit> FitPart(const TLumaSampler& sampler, const TLimbModel& model,
                                const TEllipse& start, TLimbPoints limb, TEllipseFit fit,
                                double sunAngle, TLimbPart part, bool measureClipped,
                                TLimbNoFit& why) {
    if (part == TLimbPart::BrightLimb) {
        limb = KeepBrightLimb(limb, model, fit.Ellipse, sunAngle);
        if (!FitPoints(limb, fit.Ellipse, model, fit)) {
            why = TLimbNoFit::TooFewPoints;
            return std::nullopt;
        }
    }
    const double firstReach =
        std::clamp(FirstReachShare * fit.Ellipse.SemiMajor * fit.Ellipse.AxisRatio,
                   SeedWindowMin_px, FirstReachWindows * SeedWindowMin_px);
    const TOutlineProfiles first = InlierProfiles(sampler, limb, fit, firstReach, firstReach);
    // The first, deep profiles may cross a crescent's terminator: the general model there.
    const auto firstEdge = FitEdgeModel(first.Profiles, -firstReach, SampleStep_px);
    const double reach = BlurReach * (firstEdge ? firstEdge->Sigma_px : 1.0) + ReachMargin_px;
    const std::vector<TRay> normals = NormalRays(fit.Ellipse, model, sunAngle, reach, part);
    if (part == TLimbPart::BrightLimb && model.PhaseAngle_deg > QuadraturePhase_deg &&
        !CrescentArcHolds(normals.size(), fit.Ellipse)) {
        why = TLimbNoFit::ThinCrescent;
        return std::nullopt;
    }
    limb = FindEdges(sampler, normals, 0, false);
    if (!FitPoints(limb, fit.Ellipse, model, fit)) {
        why = TLimbNoFit::TooFewPoints;
        return std::nullopt;
    }
    if (model.Banded) {
        return FitAcrossBands(sampler, model, start, limb, fit, sunAngle, part, reach,
                              measureClipped, why);
    }
    return FitAcross(sampler, model, start, limb, fit, sunAngle, part, reach,
                     InwardReach(model, fit.Ellipse, reach, InwardShare), measureClipped, why);
}

// The last fit, from `fit` on, of the limb model's points at blur `sigma`; the reason where
// it is refused.
std::optional<TLimbNoFit> RefitModelEdges(const TLimbPoints& modelEdges, const TLimbModel& model,
                                          const TEllipse& start, double sigma, TEllipseFit& fit) {
    if (!FitPoints(modelEdges, fit.Ellipse, model, fit)) {
        return TLimbNoFit::TooFewPoints;
    }
    if (!Plausible(fit.Ellipse, start)) {
        return TLimbNoFit::Implausible;
    }
    if (!FollowsTheLimb(fit, sigma)) {
        return TLimbNoFit::Scattered;
    }
    return std::nullopt;
}

// Across the limb from `inward` inside the outline to `reach` outside: the limb model, the
// model's limb points and the last fit (see FitPart).
std::optional<TLimbFit> FitAcross(const TLumaSampler& sampler, const TLimbModel& model,
                                  const TEllipse& start, const TLimbPoints& limb, TEllipseFit fit,
                                  double sunAngle, TLimbPart part, double reach, double inward,
                                  bool measureClipped, TLimbNoFit& why) {
    const TOutlineProfiles across = InlierProfiles(sampler, limb, fit, inward, reach);
    TBareSurface acrossBare = BareSurfaceOf(across, fit.Ellipse, model, sunAngle);
    const TBareSurface* bare = model.BareSurface ? &acrossBare : nullptr;
    const auto edge = FitEdgeModel(across.Profiles, -inward, SampleStep_px, bare);
    if (edge && Plausible(fit.Ellipse, start) && LimbClipped(across, edge->Sigma_px, bare)) {
        why = TLimbNoFit::Clipped;
        return measureClipped ? FitClippedPart(sampler, model, start, limb, fit, reach, part, why)
                              : std::nullopt;
    }
    if (!edge || !Plausible(fit.Ellipse, start)) {
        why = !edge ? TLimbNoFit::NoLimbProfile : TLimbNoFit::Implausible;
        return std::nullopt;
    }
    acrossBare.LambertShare = edge->LambertShare;
    const TLawChoice law = bare ? LearnLaw(across, *edge, acrossBare, reach)
                                : TLawChoice{ProfileOffsets(across, edge->Sigma_px, reach, nullptr),
                                             edge->Sigma_px, std::nullopt, 0};
    const double sigma = law.Sigma_px;
    const double steepestSemiMajor = fit.Ellipse.SemiMajor;
    const TLimbPoints modelEdges = ModelEdges(across, law.Offsets, sigma);
    if (const auto refused = RefitModelEdges(modelEdges, model, start, sigma, fit)) {
        why = *refused;
        return std::nullopt;
    }
    // A limb shape the model misses (an unknown limb law, haze, a sharpened rim) moves every
    // profile alike, which no scatter shows: the mean profile's misfit does.
    const TLimbDoubts doubts{DarkLimbDoubt(model, fit.Ellipse, part), edge->OffsetError_px,
                             RivalLawShift(across, law, fit, model)};
    const TLimbFit result = LimbResult(fit, StatisticalVariance(modelEdges, fit, model, sigma),
                                       sigma, steepestSemiMajor, doubts);
    if (part == TLimbPart::BrightLimb && model.PhaseAngle_deg > QuadraturePhase_deg &&
        !CrescentHoldsSize(result)) {
        why = TLimbNoFit::ThinCrescent;
        return std::nullopt;
    }
    return result;
}

// Latitude bands crossing a small disk's profiles brighten or darken them inwards, which the
// limb model takes for the limb's shape and moves its edge by up to a blur sigma: the profiles
// reach half as far in, and the shift from the deeper reach joins the standard error.
std::optional<TLimbFit> FitAcrossBands(const TLumaSampler& sampler, const TLimbModel& model,
                                       const TEllipse& start, const TLimbPoints& limb,
                                       const TEllipseFit& fit, double sunAngle, TLimbPart part,
                                       double reach, bool measureClipped, TLimbNoFit& why) {
    const double shallow = InwardReach(model, fit.Ellipse, reach, BandedInwardShare);
    const double deep = InwardReach(model, fit.Ellipse, reach, InwardShare);
    auto result = FitAcross(sampler, model, start, limb, fit, sunAngle, part, reach, shallow,
                            measureClipped, why);
    if (deep - shallow < SampleStep_px) {
        return result;
    }
    TLimbNoFit deepWhy = why;
    const auto deeper = FitAcross(sampler, model, start, limb, fit, sunAngle, part, reach, deep,
                                  measureClipped, deepWhy);
    if (!result) {
        why = deepWhy;
        return deeper;
    }
    if (deeper) {
        AddBandedReach(*result, deeper->Diameter_px);
    }
    return result;
}

// From the coarse outline `start` on: the seed rays (with `fromCentre` from its centre), their
// first fit, the parts' fits and the best of them if its limb is clear (`measureClipped`:
// below).
std::optional<TLimbFit> FitFromSeed(const TLumaSampler& sampler, const TLimbModel& model,
                                    const TEllipse& start, double weakest, bool fromCentre,
                                    bool measureClipped, TLimbNoFit& why) {
    const TLimbPoints limb = FindEdges(sampler, SeedRays(start, model, fromCentre), weakest, true);
    TEllipseFit fit;
    if (!FitPoints(limb, start, model, fit)) {
        why = TLimbNoFit::TooFewPoints;
        return std::nullopt;
    }
    const double sunAngle = SunAngle(limb, fit.Ellipse);
    // With `measureClipped`, a part clipped at the full scale is measured from its unclipped
    // outer profile where no part gives a result otherwise.
    std::optional<TLimbFit> best;
    std::vector<TLimbPart> clippedParts;
    for (const TLimbPart part : LimbParts(model)) {
        const auto result = FitPart(sampler, model, start, limb, fit, sunAngle, part, false, why);
        if (result && (!best || result->DiameterError_px < best->DiameterError_px)) {
            best = result;
        }
        if (!result && why == TLimbNoFit::Clipped) {
            clippedParts.push_back(part);
        }
    }
    for (std::size_t k = 0; measureClipped && !best && k < clippedParts.size(); ++k) {
        best = FitPart(sampler, model, start, limb, fit, sunAngle, clippedParts[k], true, why);
    }
    if (best && !LimbReportable(sampler, *best)) {
        why = TLimbNoFit::NotClear;
        return std::nullopt;
    }
    return best;
}

// The fit of FitLimb, the reason of a nullopt in `why`.
std::optional<TLimbFit> FitWhole(const cv::Mat& picture, const TLimbModel& model,
                                 bool measureClipped, TLimbNoFit& why) {
    if (model.Outline == TLimbOutline::Rings) {
        return FitRingPlane(picture, model, why);
    }
    if (model.RingOuterRatio > 0) {
        auto globe = FitSaturnGlobe(picture, model, why);
        if (globe || why == TLimbNoFit::Clipped) {
            return globe;
        }
    }
    const auto seed = FindLimbSeed(picture);
    if (!seed) {
        why = TLimbNoFit::NoBody;
        return std::nullopt;
    }
    const TLumaSampler sampler(picture, seed->Sky);
    const TEllipse start = StartEllipse(*seed, model);
    const double weakest = WeakEdgeShare * seed->Contrast;
    auto fit = FitFromSeed(sampler, model, start, weakest, false, measureClipped, why);
    // A crescent's coarse outline lies off its disk's centre, towards the Sun, by up to the
    // unlit depth: its limb may lie inside the seed rays' window.
    if (!fit && model.PhaseAngle_deg > QuadraturePhase_deg && why != TLimbNoFit::Clipped) {
        TLimbNoFit again = why;
        fit = FitFromSeed(sampler, model, start, weakest, true, measureClipped, again);
        // The first reason stands unless the second try got further than the seed rays.
        why = again == TLimbNoFit::TooFewPoints ? why : again;
    }
    return fit;
}

// A limb clipped in every colour, measured from its edge's outer part in `picture`, and in a
// colour picture's green too (a one-shot colour camera samples it twice as densely as red and
// blue, so its demosaiced edge is the truer): the fit with the smaller standard error.
std::optional<TLimbFit> FitClippedEverywhere(const cv::Mat& picture, const cv::Mat& colour,
                                             const TLimbModel& model, TLimbNoFit& why) {
    std::optional<TLimbFit> fit = FitWhole(picture, model, true, why);
    if (colour.channels() < 3) {
        return fit;
    }
    cv::Mat green;
    cv::extractChannel(colour, green, GreenChannel);
    TLimbNoFit greenWhy = why;
    const auto inGreen = FitWhole(green, model, true, greenWhy);
    if (inGreen && (!fit || inGreen->DiameterError_px < fit->DiameterError_px)) {
        return inGreen;
    }
    return fit;
}

} // namespace

std::optional<TLimbFit> FitLimb(const cv::Mat& picture, const TLimbModel& model, TLimbNoFit* why) {
    TLimbNoFit reason = TLimbNoFit::NoBody;
    std::optional<TLimbFit> fit = FitWhole(picture, model, false, reason);
    // A limb clipped in one colour may be whole in another: dispersion aside, one channel's
    // outline has the same size. Clipped in every colour, its unclipped outer part is used.
    if (!fit && reason == TLimbNoFit::Clipped) {
        const auto channel = LeastClippedChannel(picture);
        TLimbNoFit channelReason = reason;
        if (channel) {
            fit = FitWhole(*channel, model, false, channelReason);
            reason = fit ? reason : channelReason;
        }
        if (!fit) {
            const bool inChannel = channel && channelReason == TLimbNoFit::Clipped;
            fit = FitClippedEverywhere(inChannel ? *channel : picture, picture, model, reason);
        }
    }
    if (!fit && why) {
        *why = reason;
    }
    return fit;
}
