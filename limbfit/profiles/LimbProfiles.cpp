#include "limbfit/profiles/LimbProfiles.h"
#include "limbfit/AngleUnits.h"

#include "limbfit/ParallelSlots.h"
#include "limbfit/Statistics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Beyond the blur sigma, the limb model's edge searched on one ray about the outline: the
// outline's own scatter and the law's shift lie within it.
constexpr double ModelSearch_px = 1.5;
// Times the median misfit of the limb model: a profile fitted three times worse than most
// holds a moon, a ring or a speck beside the limb.
constexpr double MisfitFactor = 3;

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

} // namespace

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

TProfileOffsets ProfileOffsets(const TOutlineProfiles& across, double sigma, double reach,
                               const TBareSurface* bare, std::size_t stride) {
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
    return UpperMedian(std::move(misfits));
}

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
