#include "imaging/LimbFit.h"

#include "imaging/ClippedChannel.h"
#include "imaging/ClippedLimb.h"
#include "imaging/EdgeModel.h"
#include "imaging/EllipseFit.h"
#include "imaging/LimbGate.h"
#include "imaging/LimbRaySets.h"
#include "imaging/LimbRays.h"
#include "imaging/LimbSeed.h"
#include "imaging/ParallelSlots.h"
#include "imaging/RingPlaneFit.h"
#include "imaging/SaturnGlobeFit.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double DegreesToRadians = Pi / 180.0;
constexpr double SlopeHalfBase_px = 1.0;
constexpr double WeakEdgeShare = 0.02; // of the seed contrast per pixel: no edge below
constexpr double BlurReach = 3;        // sigmas searched and profiled about the outline
constexpr double InwardShare = 0.4;    // of the semi-minor axis, at most profiled inwards
constexpr double LitDepthShare = 0.25; // of a bare surface's lit depth along the Sun's ray
constexpr double DeepReachFactor = 4;  // times the reach, at most, for a bare surface

// Of the semi-minor axis, at most profiled inwards across latitude bands.
constexpr double BandedInwardShare = 0.2;
// Uncertainty beyond the scatter: a share of the blur correction and a share of the blur
// itself (the limb model is only near the real limb's shape: a bright rim or bands at the
// limb move its edge by a fraction of sigma), and a floor for the pixel grid.
constexpr double CorrectionShare = 0.2;
constexpr double BlurShare = 0.04;
constexpr double ModelSearch_px = 1.5; // beyond sigma, for the limb model's edge on one ray
constexpr double MisfitFactor = 3;     // times the median misfit of the limb model
constexpr double LawMisfitRatio = 1.5; // of two laws' median misfits: within it they fit alike
constexpr double LawDoubtShare = 0.5;  // of the shift between two laws that fit alike
constexpr std::size_t LawSample = 96;  // profiles, at most, that try the second law first
constexpr double FloorError_px = 0.01;
// Times the standard error of the mean profile's limb from its misfit: calibrated on renders
// with the flaws of real nights so that the truth lies within 3 sigmas in at least 97 %.
constexpr double MeanMisfitFactor = 5;
constexpr double StrayShare = 0.25;    // of the coarse outline's radius
constexpr double StrayRmsShare = 0.75; // of the blur sigma, for the limb points' rms scatter
constexpr double StrayRmsMin_px = 1.0;
constexpr int JackknifeBlocks = 8;
constexpr double QuadraturePhase_deg = 90; // beyond it the lit part is a crescent
constexpr double ClippedLimbDepth = 2;   // sigmas inside the steepest fall: clipping hides the limb
constexpr double OverexposedShare = 0.5; // of a bare surface's profile inside that depth, clipped
// A clipped limb's profiles reach this many times the reach outwards, for the blur's tail.
constexpr double ClippedOuterReach = 2;
// A clipped limb's doubt: twice its mean profile's standard error (covariance and limb law),
// and a share of the blur (a sharpened rim or a demosaiced edge the model misses), calibrated
// on the default and seeded sets so that their clipped pictures lie within 3 sigmas.
constexpr double ClippedErrorFactor = 2;
constexpr double ClippedBlurShare = 0.45;
// Of the diameter: a clipped limb placed less closely than this is reported as clipped.
constexpr double ClippedMaximumError = 0.015;
constexpr int GreenChannel = 1; // of blue, green, red

struct TLimbPoints {
    std::vector<TPoint2> Points;
    std::vector<TRay> Rays;
    std::vector<double> Strengths;
    std::vector<TPoint2> Silent; // directions of rays in the frame that found no edge
};

// What one ray found: an edge, none (a silent ray in the frame), or nothing to count.
struct TRayEdge {
    std::optional<TFallingEdge> Edge;
    bool Silent = false;
};

TRayEdge EdgeOnRay(const TLumaSampler& sampler, const TRay& ray, double minimumStrength,
                   bool truncate) {
    const TProfileLine line = LineOf(ray);
    const auto profile = SampleProfile(sampler, line, truncate);
    if (!profile) {
        return {};
    }
    const auto edge = FindFallingEdge(*profile, line, SlopeHalfBase_px, minimumStrength);
    const double end = line.Start + double(profile->size()) * line.Step;
    if (!edge) {
        return {std::nullopt, true};
    }
    return {edge->Offset < end - 2 * SlopeHalfBase_px ? edge : std::nullopt, false};
}

// The steepest fall on each ray. With `truncate`, rays that leave the frame are searched up
// to its edge.
TLimbPoints FindEdges(const TLumaSampler& sampler, const std::vector<TRay>& rays,
                      double minimumStrength, bool truncate) {
    std::vector<TRayEdge> edges(rays.size());
    ForEachSlot(rays.size(), [&](std::size_t k) {
        edges[k] = EdgeOnRay(sampler, rays[k], minimumStrength, truncate);
    });
    TLimbPoints found;
    for (std::size_t k = 0; k < rays.size(); ++k) {
        const TRay& ray = rays[k];
        if (edges[k].Silent) {
            found.Silent.push_back(ray.Dir);
        } else if (const auto& edge = edges[k].Edge) {
            found.Points.push_back(
                {ray.Base.X + edge->Offset * ray.Dir.X, ray.Base.Y + edge->Offset * ray.Dir.Y});
            found.Rays.push_back(ray);
            found.Strengths.push_back(edge->Strength);
        }
    }
    return found;
}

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

// A flattened globe turns freely; Saturn's globe, seen only in short stretches between the
// rings, keeps the rings' orientation.
bool FitsAngle(const TLimbModel& model) {
    return model.AxisRatio < 1 && model.RingOuterRatio <= 0;
}

bool FitPoints(const TLimbPoints& limb, const TEllipse& start, const TLimbModel& model,
               TEllipseFit& fit) {
    return FitEllipseRobust(limb.Points, start, FitsAngle(model), fit);
}

TLimbPoints KeepBrightLimb(const TLimbPoints& limb, const TLimbModel& model, const TEllipse& e,
                           double sunAngle) {
    TLimbPoints kept;
    for (std::size_t k = 0; k < limb.Points.size(); ++k) {
        const TPoint2 dir{limb.Points[k].X - e.CenterX, limb.Points[k].Y - e.CenterY};
        if (OnBrightLimb(model, sunAngle, dir, e.SemiMajor, 0)) {
            kept.Points.push_back(limb.Points[k]);
            kept.Rays.push_back(limb.Rays[k]);
            kept.Strengths.push_back(limb.Strengths[k]);
        }
    }
    return kept;
}

// Profiles of the inliers across the fitted outline, sample i at offset -reach + i * step
// from the outline point along the ray.
struct TOutlineProfiles {
    std::vector<std::vector<double>> Profiles;
    std::vector<std::vector<bool>> Clipped;
    std::vector<TRay> Rays; // Base on the outline, Start = -reach
};

std::vector<bool> ClippedSamples(const TLumaSampler& sampler, const TProfileLine& line) {
    std::vector<bool> clipped;
    for (int i = 0; i < line.Count; ++i) {
        const double s = line.Start + i * line.Step;
        clipped.push_back(sampler.Clipped(line.BaseX + s * line.DirX, line.BaseY + s * line.DirY));
    }
    return clipped;
}

// The inlier's ray moved onto the fitted outline, profiled from `inward` inside to `reach`
// outside it.
TRay OutlineRay(const TLimbPoints& limb, std::size_t k, const TEllipseFit& fit, double inward,
                double reach) {
    TRay ray = limb.Rays[k];
    const double inside = EllipseDistance(fit.Ellipse, limb.Points[k].X, limb.Points[k].Y);
    ray.Base = {limb.Points[k].X - inside * ray.Dir.X, limb.Points[k].Y - inside * ray.Dir.Y};
    ray.Start = -inward;
    ray.Count = int((inward + reach) / SampleStep_px) + 1;
    return ray;
}

TOutlineProfiles InlierProfiles(const TLumaSampler& sampler, const TLimbPoints& limb,
                                const TEllipseFit& fit, double inward, double reach) {
    std::vector<TRay> rays;
    for (std::size_t k = 0; k < limb.Rays.size(); ++k) {
        if (fit.Inlier[k]) {
            rays.push_back(OutlineRay(limb, k, fit, inward, reach));
        }
    }
    std::vector<std::optional<std::vector<double>>> profiles(rays.size());
    std::vector<std::vector<bool>> clipped(rays.size());
    ForEachSlot(rays.size(), [&](std::size_t k) {
        profiles[k] = SampleProfile(sampler, LineOf(rays[k]));
        if (profiles[k]) {
            clipped[k] = ClippedSamples(sampler, LineOf(rays[k]));
        }
    });
    TOutlineProfiles found;
    for (std::size_t k = 0; k < rays.size(); ++k) {
        if (profiles[k]) {
            found.Profiles.push_back(std::move(*profiles[k]));
            found.Clipped.push_back(std::move(clipped[k]));
            found.Rays.push_back(rays[k]);
        }
    }
    return found;
}

using TProfileOffsets = std::vector<std::optional<TEdgeOffset>>;

// The limb on each profile from the limb model at the common blur.
TProfileOffsets ProfileOffsets(const TOutlineProfiles& across, double sigma, double reach,
                               const TBareSurface* bare, std::size_t stride = 1) {
    const double search =
        std::max(std::min(reach - BlurReach * sigma / 2, sigma + ModelSearch_px), SampleStep_px);
    const TEdgeOffsetFitter fitter(sigma, reach);
    TProfileOffsets offsets(across.Profiles.size());
    ForEachSlot((across.Profiles.size() + stride - 1) / stride, [&](std::size_t n) {
        const std::size_t k = n * stride;
        const double start = across.Rays[k].Start;
        offsets[k] =
            bare ? fitter.FitBare(across.Profiles[k], start, SampleStep_px, search, *bare, k)
                 : fitter.Fit(across.Profiles[k], start, SampleStep_px, search);
    });
    return offsets;
}

double MedianMisfit(const TProfileOffsets& offsets) {
    std::vector<double> misfits;
    for (const auto& offset : offsets) {
        if (offset) {
            misfits.push_back(offset->Misfit);
        }
    }
    if (misfits.empty()) {
        return INFINITY;
    }
    std::nth_element(misfits.begin(), misfits.begin() + misfits.size() / 2, misfits.end());
    return misfits[misfits.size() / 2];
}

// The limb on each profile under the lunar-Lambert law or Minnaert's, as their single
// profiles tell them apart, first on a sample of them: where one law's median misfit is
// LawMisfitRatio below the other's, that law's; where they fit about as well (noise, a flaw of
// the picture) lunar-Lambert's, Minnaert's on the sample kept as the rival whose outline shows
// how far the law's freedom moves the limb.
struct TLawChoice {
    TProfileOffsets Offsets;
    double Sigma_px = 0;
    std::optional<TProfileOffsets> Rival;
    double RivalSigma_px = 0;
};

double MedianMisfitOn(const TProfileOffsets& offsets, std::size_t stride) {
    TProfileOffsets sample;
    for (std::size_t k = 0; k < offsets.size(); k += stride) {
        sample.push_back(offsets[k]);
    }
    return MedianMisfit(sample);
}

TLawChoice LearnLaw(const TOutlineProfiles& across, const TEdgeModel& edge,
                    const TBareSurface& lunarBare, double reach) {
    TLawChoice lunar{ProfileOffsets(across, edge.Sigma_px, reach, &lunarBare), edge.Sigma_px,
                     std::nullopt, 0};
    if (edge.Minnaert.Exponent <= 0) {
        return lunar;
    }
    TBareSurface bare = lunarBare;
    bare.Minnaert = edge.Minnaert.Exponent;
    const double sigma = edge.Minnaert.Sigma_px;
    const std::size_t stride = (across.Profiles.size() + LawSample - 1) / LawSample;
    TProfileOffsets sample = ProfileOffsets(across, sigma, reach, &bare, stride);
    const double ratio = MedianMisfit(sample) / MedianMisfitOn(lunar.Offsets, stride);
    if (ratio < 1 / LawMisfitRatio) {
        return {stride == 1 ? std::move(sample) : ProfileOffsets(across, sigma, reach, &bare),
                sigma, std::nullopt, 0};
    }
    if (ratio < LawMisfitRatio) {
        lunar.Rival = std::move(sample);
        lunar.RivalSigma_px = sigma;
    }
    return lunar;
}

// The limb points, moved out by the curvature shift sigma^2 / 2 R that a straight-edge model
// leaves. Profiles the model fits far worse than most (a moon, a ring or a speck beside the
// limb) are dropped.
TLimbPoints ModelEdges(const TOutlineProfiles& across, const TProfileOffsets& offsets,
                       double sigma) {
    TLimbPoints limb;
    const double worst = MisfitFactor * MedianMisfit(offsets);
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        if (!offsets[k] || offsets[k]->Misfit > worst) {
            continue;
        }
        const TRay& ray = across.Rays[k];
        const double shift =
            offsets[k]->Offset_px + sigma * sigma / (2 * std::max(ray.Curvature, sigma));
        limb.Points.push_back({ray.Base.X + shift * ray.Dir.X, ray.Base.Y + shift * ray.Dir.Y});
        limb.Rays.push_back(ray);
        limb.Strengths.push_back(0);
    }
    return limb;
}

// A limb clipped within two sigmas of its steepest fall (in most profiles) leaves too little
// of its blurred edge for the limb model: read as a level the clipped plateau moves the limb
// by percents. It is measured from the edge's outer part (FitClippedPart) instead. A bare
// surface's bright rim, clipped only at the limb, is modelled (its shape is known); clipped
// inside as well, the disk was overexposed. Clouds clipped over most of the profiles' inside
// are overexposed too, however far in the clipping starts (a limb darkened strongly under
// sharp seeing): their plateau misplaces the limb as well. The depths are taken from the
// steepest fall, not from the model's limb.
bool LimbClipped(const TOutlineProfiles& across, double sigma, bool bare) {
    std::vector<double> depths, insideShares;
    const double limb = ClippedLimbDepth * sigma;
    for (std::size_t k = 0; k < across.Profiles.size(); ++k) {
        double depth = INFINITY;
        int inside = 0, clippedInside = 0;
        for (std::size_t i = 0; i < across.Clipped[k].size(); ++i) {
            const double x = across.Rays[k].Start + double(i) * SampleStep_px;
            if (across.Clipped[k][i]) {
                depth = std::min(depth, -x);
            }
            if (x < -limb) {
                ++inside;
                clippedInside += across.Clipped[k][i];
            }
        }
        depths.push_back(depth);
        insideShares.push_back(inside > 0 ? double(clippedInside) / inside : 0.0);
    }
    if (depths.empty()) {
        return false;
    }
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const bool overexposed = median(insideShares) > OverexposedShare;
    const bool atTheLimb = median(depths) < limb;
    return bare ? atTheLimb && overexposed : atTheLimb || overexposed;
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

// A bare surface lit as the picture shows it, along each profile.
TBareSurface BareSurfaceOf(const TOutlineProfiles& across, const TEllipse& e,
                           const TLimbModel& model, double sunAngle) {
    TBareSurface bare;
    bare.Radius_px = e.SemiMajor;
    bare.PhaseAngle_rad = model.PhaseAngle_deg * DegreesToRadians;
    bare.Clipped = across.Clipped;
    for (const TRay& ray : across.Rays) {
        bare.SunSides.push_back(ray.Dir.X * std::cos(sunAngle) + ray.Dir.Y * std::sin(sunAngle));
    }
    return bare;
}

// The scatter's variance, inflated where neighbouring rays share the blur's pixels, or the
// block jackknife's where errors along stretches of the limb make it larger.
double StatisticalVariance(const TLimbPoints& limb, const TEllipseFit& fit, const TLimbModel& model,
                           double sigma) {
    const double spacing = Perimeter(fit.Ellipse) / RayCount(Perimeter(fit.Ellipse));
    const double correlation = 2 * std::hypot(sigma, SlopeHalfBase_px);
    const double inflation = std::max(1.0, correlation / spacing);
    return std::max(fit.SemiMajorVariance * inflation,
                    BlockJackknifeVariance(limb.Points, fit, FitsAngle(model), JackknifeBlocks));
}

TLimbFit Result(const TEllipseFit& fit, double statistical, double sigma, double firstSemiMajor,
                double doubt) {
    const TEllipse& e = fit.Ellipse;
    const double correction = e.SemiMajor - firstSemiMajor;
    const double variance = statistical + std::pow(CorrectionShare * correction, 2) +
                            doubt * doubt + std::pow(FloorError_px + BlurShare * sigma, 2);
    TLimbFit result;
    result.Diameter_px = 2 * e.SemiMajor;
    result.DiameterError_px = 2 * std::sqrt(variance);
    result.CenterX = e.CenterX;
    result.CenterY = e.CenterY;
    const double angle = std::remainder(e.Angle_rad, Pi) / DegreesToRadians;
    result.Angle_deg = angle <= -90 ? angle + 180 : angle;
    result.AxisRatio = e.AxisRatio;
    result.PointsUsed = fit.InlierCount;
    result.Residual_px = fit.Rms;
    result.BlurSigma_px = sigma;
    result.BlurCorrection_px = 2 * correction;
    return result;
}

// A fit that strayed far from the coarse outline has followed something else: no result
// rather than a guess.
bool Plausible(const TEllipse& fitted, const TEllipse& start) {
    return std::abs(fitted.SemiMajor / start.SemiMajor - 1) < StrayShare;
}

// Limb points of a real limb scatter about the fitted outline by a fraction of the blur (at
// most a third on the rendered sets); scattered by more than it, they trace something else,
// such as a globe merged with nearly edge-on rings: no result rather than a guess.
bool FollowsTheLimb(const TEllipseFit& fit, double sigma) {
    return fit.Rms <= std::max(StrayRmsShare * sigma, StrayRmsMin_px);
}

TEllipse StartEllipse(const TLimbSeed& seed, const TLimbModel& model) {
    double radius = seed.Radius;
    if (model.Outline == TLimbOutline::Globe && model.RingOuterRatio > 0 &&
        seed.Elongation > RingsElongation) {
        radius /= model.RingOuterRatio;
    }
    return {seed.CenterX, seed.CenterY, radius, seed.Angle_rad,
            std::clamp(model.AxisRatio, 1e-3, 1.0)};
}

// The share of the distance to the rival law's outline that the limb may lie off.
double LawDoubt(const TOutlineProfiles& across, const TLawChoice& law, const TEllipseFit& fit,
                const TLimbModel& model) {
    if (!law.Rival) {
        return 0;
    }
    TEllipseFit rival = fit;
    if (!FitPoints(ModelEdges(across, *law.Rival, law.RivalSigma_px), fit.Ellipse, model, rival)) {
        return 0;
    }
    return LawDoubtShare * std::abs(rival.Ellipse.SemiMajor - fit.Ellipse.SemiMajor);
}

// The light fading towards the terminator pulls a dark limb left in the fit in by up to
// about the terminator's depth, a (1 - cos i): that much as a doubt.
double DarkLimbDoubt(const TLimbModel& model, const TEllipse& e, TLimbPart part) {
    return part == TLimbPart::BrightLimb
               ? 0.0
               : e.SemiMajor * (1 - std::cos(model.PhaseAngle_deg * DegreesToRadians));
}

// A limb clipped at the full scale in every colour: placed from the unclipped outer part of
// its profiles (imaging/ClippedLimb.h); no result, `clipped`, where too little of it is left
// to place it within ClippedMaximumError or its points do not trace a limb.
std::optional<TLimbFit> FitClippedPart(const TLumaSampler& sampler, const TLimbModel& model,
                                       const TEllipse& start, const TLimbPoints& limb,
                                       TEllipseFit fit, double reach, TLimbPart part,
                                       TLimbNoFit& why) {
    why = TLimbNoFit::Clipped;
    const TOutlineProfiles across =
        InlierProfiles(sampler, limb, fit, reach, ClippedOuterReach * reach);
    const auto clipped = across.Profiles.empty()
                             ? std::nullopt
                             : FitClippedLimb(across.Profiles, across.Clipped, -reach,
                                              SampleStep_px, fit.Ellipse.SemiMajor);
    if (!clipped) {
        return std::nullopt;
    }
    const double sigma = clipped->Sigma_px;
    const double steepestSemiMajor = fit.Ellipse.SemiMajor;
    const TLimbPoints edges = ModelEdges(across, clipped->Offsets, clipped->CurvatureSigma_px);
    if (!FitPoints(edges, fit.Ellipse, model, fit) || !Plausible(fit.Ellipse, start) ||
        !FollowsTheLimb(fit, sigma)) {
        return std::nullopt;
    }
    const double doubt =
        std::hypot(ClippedErrorFactor * clipped->OffsetError_px, ClippedBlurShare * sigma);
    TLimbFit result =
        Result(fit, StatisticalVariance(edges, fit, model, sigma), sigma, steepestSemiMajor,
               std::hypot(DarkLimbDoubt(model, fit.Ellipse, part), doubt));
    if (result.DiameterError_px > ClippedMaximumError * result.Diameter_px) {
        return std::nullopt;
    }
    return result;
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
    const double firstReach = std::clamp(0.5 * fit.Ellipse.SemiMajor * fit.Ellipse.AxisRatio,
                                         SeedWindowMin_px, 4 * SeedWindowMin_px);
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
    if (!FitPoints(modelEdges, fit.Ellipse, model, fit)) {
        why = TLimbNoFit::TooFewPoints;
        return std::nullopt;
    }
    if (!Plausible(fit.Ellipse, start)) {
        why = TLimbNoFit::Implausible;
        return std::nullopt;
    }
    if (!FollowsTheLimb(fit, sigma)) {
        why = TLimbNoFit::Scattered;
        return std::nullopt;
    }
    const double darkLimb = DarkLimbDoubt(model, fit.Ellipse, part);
    // A limb shape the model misses (an unknown limb law, haze, a sharpened rim) moves every
    // profile alike, which no scatter shows: the mean profile's misfit does.
    const double misfit = MeanMisfitFactor * edge->OffsetError_px;
    const TLimbFit result =
        Result(fit, StatisticalVariance(modelEdges, fit, model, sigma), sigma, steepestSemiMajor,
               std::hypot(darkLimb, misfit, LawDoubt(across, law, fit, model)));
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
        result->DiameterError_px =
            std::hypot(result->DiameterError_px, deeper->Diameter_px - result->Diameter_px);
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
