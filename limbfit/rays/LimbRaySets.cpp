#include "limbfit/rays/LimbRaySets.h"
#include "limbfit/AngleUnits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Of the seed radius, searched on either side: as far as a fit may stray from the coarse
// outline before it is refused (StrayShare).
constexpr double SeedWindowShare = 0.25;
// Off the bright limb's ends, plus a quarter of the phase: there the profiles reach into the
// light fading towards the terminator.
constexpr double TerminatorMargin_deg = 12;
// A dark limb with its terminator closer is kept: a twentieth of a pixel is under any limb's
// precision.
constexpr double TerminatorDepth_px = 0.05;
// One ray every 2 px: neighbours farther apart share little of the blur (the rest is in the
// scatter's inflation); at least 64 for a small disk's outliers, at most 720, half a degree
// apart, beyond which rays add time and no precision.
constexpr int MinimumRays = 64;
constexpr int MaximumRays = 720;
constexpr double RaySpacing_px = 2;
// A crescent's usable normals: 24, three for each of the centre, size and outliers' parts
// apart, or on a disk with fewer than 200 normals around as large a share of them.
constexpr int MinimumCrescentRays = 24;
constexpr int CrescentArcRays = 200;
// Of the diameter: a crescent placed less closely is no better than the coarse outline.
constexpr double CrescentMaxError = 0.02;
// Probes per reach along a ray for Saturn's rings: a quarter of the reach, so that a ring's
// blurred edge is not stepped over.
constexpr double RingProbesPerReach = 4;

// Is the point on Saturn's rings or within `margin` pixels of them (across the ring plane)?
bool OnRings(const TLimbModel& model, const TEllipse& globe, TPoint2 p, double margin) {
    const double c = std::cos(globe.Angle_rad), s = std::sin(globe.Angle_rad);
    const double dx = p.X - globe.CenterX, dy = p.Y - globe.CenterY;
    const double u = (dx * c + dy * s) / globe.SemiMajor;
    const double v = std::max(0.0, std::abs(-dx * s + dy * c) - margin) / globe.SemiMajor;
    const double r = std::hypot(u, v / std::max(model.RingAxisRatio, LeastAxisRatio));
    const double m = margin / globe.SemiMajor;
    return r > model.RingInnerRatio - m && r < model.RingOuterRatio + m;
}

bool RaySeesRings(const TLimbModel& model, const TEllipse& globe, const TRay& ray, double at,
                  double reach) {
    if (model.Outline != TLimbOutline::Globe || model.RingOuterRatio <= 0) {
        return false;
    }
    for (double x = -reach; x <= reach; x += reach / RingProbesPerReach) {
        const TPoint2 p{ray.Base.X + (at + x) * ray.Dir.X, ray.Base.Y + (at + x) * ray.Dir.Y};
        if (OnRings(model, globe, p, ReachMargin_px)) {
            return true;
        }
    }
    return false;
}

} // namespace

TProfileLine LineOf(const TRay& ray) {
    return {ray.Base.X, ray.Base.Y, ray.Dir.X, ray.Dir.Y, ray.Start, SampleStep_px, ray.Count};
}

int RayCount(double perimeter_px) {
    // Clamped before the conversion: a fit gone astray can pass a perimeter beyond any int.
    const double count = perimeter_px / RaySpacing_px;
    if (!(count > MinimumRays)) {
        return MinimumRays; // NaN too
    }
    return count < MaximumRays ? int(count) : MaximumRays;
}

double Perimeter(const TEllipse& e) {
    const double a = e.SemiMajor, b = e.SemiMajor * e.AxisRatio;
    return Pi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b))); // Ramanujan
}

// Saturn's phase stays under 6.5 degrees, yet the light fading towards its terminator pulls
// the dark limb in by about the terminator's depth, up to 0.7 % of the radius: its bright
// limb alone is better, unless the rings leave too little of it.
std::vector<TLimbPart> LimbParts(const TLimbModel& model) {
    if (model.Outline != TLimbOutline::Globe || model.PhaseAngle_deg <= PhaseNegligible_deg) {
        return {TLimbPart::Whole};
    }
    if (model.RingOuterRatio > 0) {
        return {TLimbPart::BrightLimb, TLimbPart::Whole};
    }
    return {TLimbPart::BrightLimb};
}

// The terminator's ellipse has the semi-axis cos i along the Sun; where it lies within a
// twentieth of a pixel of the dark limb, that limb is as good as the bright one.
bool OnBrightLimb(const TLimbModel& model, double sunAngle, TPoint2 dir, double radius,
                  double reach) {
    const double phase = model.PhaseAngle_deg;
    const double theta = std::atan2(dir.Y, dir.X) - sunAngle;
    const double cosPhase = std::cos(phase * DegreesToRadians);
    // The terminator's ellipse (semi-axis cos i along the Sun) lies this far inside the limb.
    const double below = 1 - cosPhase / std::hypot(cosPhase * std::sin(theta), std::cos(theta));
    if (std::cos(theta) < 0 && cosPhase > 0 && radius * below < TerminatorDepth_px) {
        return true;
    }
    const double margin = (TerminatorMargin_deg + phase / 4) * DegreesToRadians;
    if (std::cos(theta) < std::sin(margin)) {
        return false;
    }
    if (cosPhase >= 0) {
        return true;
    }
    const double terminator =
        -cosPhase / std::hypot(cosPhase * std::sin(theta), std::cos(theta)); // in radii
    return radius * (1 - terminator) > reach + ReachMargin_px;
}

bool CrescentArcHolds(std::size_t usable, const TEllipse& e) {
    const int around = RayCount(Perimeter(e));
    const double needed = double(MinimumCrescentRays) * around / std::max(around, CrescentArcRays);
    return double(usable) >= needed;
}

bool CrescentHoldsSize(const TLimbFit& fit) {
    return fit.DiameterError_px <= CrescentMaxError * fit.Diameter_px;
}

std::vector<TRay> SeedRays(const TEllipse& start, const TLimbModel& model, bool fromCentre) {
    std::vector<TRay> rays;
    const int n = RayCount(Perimeter(start));
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * Pi * k / n;
        const double r = EllipseRadiusToward(start, angle);
        const double window = std::max(SeedWindowMin_px, SeedWindowShare * start.SemiMajor);
        TRay ray{{start.CenterX, start.CenterY},
                 {std::cos(angle), std::sin(angle)},
                 fromCentre ? 0.0 : std::max(0.0, r - window),
                 0,
                 0};
        ray.Count = int((r + window - ray.Start) / SampleStep_px) + 1;
        if (!RaySeesRings(model, start, ray, r, window / 2)) {
            rays.push_back(ray);
        }
    }
    return rays;
}

std::vector<TRay> NormalRays(const TEllipse& e, const TLimbModel& model, double sunAngle,
                             double reach, TLimbPart part) {
    std::vector<TRay> rays;
    const int n = RayCount(Perimeter(e));
    for (int k = 0; k < n; ++k) {
        const double t = 2 * Pi * k / n;
        TRay ray{EllipsePoint(e, t), EllipseNormal(e, t), -reach, 0, EllipseCurvatureRadius(e, t)};
        ray.Count = int(2 * reach / SampleStep_px) + 1;
        if (ray.Curvature < reach + ReachMargin_px || RaySeesRings(model, e, ray, 0, reach) ||
            (part == TLimbPart::BrightLimb &&
             !OnBrightLimb(model, sunAngle, ray.Dir, e.SemiMajor, reach))) {
            continue;
        }
        rays.push_back(ray);
    }
    return rays;
}
