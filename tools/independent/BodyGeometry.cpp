#include "tools/independent/BodyGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180;
// A shadow ray starts this far (equatorial radii) off its surface, clear of rounding.
constexpr double ShadowRayStart = 1e-9;
// A patch keeps its full contrast over its inner four fifths and fades over the rest.
constexpr double PatchCoreShare = 0.8;
// Bands fade over this much latitude at each edge.
constexpr double BandEdge_deg = 1.5;

// 1 inside, 0 outside, a cosine ramp from `core` to `edge`.
double SoftStep(double distance, double core, double edge) {
    if (distance <= core) {
        return 1;
    }
    if (distance >= edge) {
        return 0;
    }
    return 0.5 * (1 + std::cos(std::numbers::pi * (distance - core) / (edge - core)));
}

} // namespace

double Dot(const TVector& a, const TVector& b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

TBodyGeometry::TBodyGeometry(const TBody& body)
    : PolarRatio_(body.PolarOverEquatorial),
      SinB_(std::sin(body.SubObserverLatitude_deg * DegreesToRadians)),
      CosB_(std::cos(body.SubObserverLatitude_deg * DegreesToRadians)),
      OutlineMinor_(std::hypot(SinB_, PolarRatio_ * CosB_)) {
    const double phase = body.PhaseAngle_deg * DegreesToRadians;
    const double azimuth = body.SunAzimuth_deg * DegreesToRadians;
    Sun_ = {std::sin(phase) * std::cos(azimuth), std::sin(phase) * std::sin(azimuth),
            std::cos(phase)};
    Pole_ = {0, CosB_, SinB_};
}

TVector TBodyGeometry::ToBody(const TVector& s) const {
    return {s.X, -s.Y * SinB_ + s.Z * CosB_, s.Y * CosB_ + s.Z * SinB_};
}

std::optional<TGlobePoint> TBodyGeometry::Hit(double x, double y) const {
    const double q2 = PolarRatio_ * PolarRatio_;
    const double a = CosB_ * CosB_ + SinB_ * SinB_ / q2;
    const double b = 2 * y * SinB_ * CosB_ * (1 / q2 - 1);
    const double c = x * x + y * y * SinB_ * SinB_ + y * y * CosB_ * CosB_ / q2 - 1;
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) {
        return std::nullopt;
    }
    TGlobePoint p;
    p.Point = {x, y, (-b + std::sqrt(discriminant)) / (2 * a)};
    const TVector u = ToBody(p.Point);
    // The gradient of u^2 + v^2 + w^2 / q^2 back in the sky frame.
    const double w = u.Z / q2;
    TVector n{u.X, -u.Y * SinB_ + w * CosB_, u.Y * CosB_ + w * SinB_};
    const double length = std::sqrt(Dot(n, n));
    p.Normal = {n.X / length, n.Y / length, n.Z / length};
    p.Latitude_deg = std::asin(std::clamp(Dot(p.Normal, Pole_), -1.0, 1.0)) / DegreesToRadians;
    p.Longitude_deg = std::atan2(u.X, u.Y) / DegreesToRadians;
    return p;
}

bool TBodyGeometry::InGlobeShadow(const TVector& point) const {
    const TVector p = ToBody(point);
    const TVector s = ToBody(Sun_);
    const double q2 = PolarRatio_ * PolarRatio_;
    const double a = s.X * s.X + s.Y * s.Y + s.Z * s.Z / q2;
    const double b = 2 * (p.X * s.X + p.Y * s.Y + p.Z * s.Z / q2);
    const double c = p.X * p.X + p.Y * p.Y + p.Z * p.Z / q2 - 1;
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) {
        return false;
    }
    const double far = (-b + std::sqrt(discriminant)) / (2 * a);
    return far > ShadowRayStart;
}

double TBodyGeometry::OutlineDistance(double x, double y) const {
    const double b2 = OutlineMinor_ * OutlineMinor_;
    const double f = x * x + y * y / b2 - 1;
    const double gradient = 2 * std::sqrt(x * x + y * y / (b2 * b2));
    return gradient > 0 ? std::abs(f) / gradient : 1;
}

double TBodyGeometry::RingRadius(double x, double y) const {
    return std::hypot(x, y / SinB_);
}

TVector TBodyGeometry::RingPoint(double x, double y) const {
    return {x, y, -y * CosB_ / SinB_};
}

double TBodyGeometry::SunlightRingCrossing(const TVector& point) const {
    const double toward = Dot(Sun_, Pole_);
    if (toward == 0) {
        return -1;
    }
    const double along = -Dot(point, Pole_) / toward;
    if (along <= 0) {
        return -1;
    }
    const TVector crossing{point.X + along * Sun_.X, point.Y + along * Sun_.Y,
                           point.Z + along * Sun_.Z};
    const TVector u = ToBody(crossing);
    return std::hypot(u.X, u.Y);
}

double TBodyGeometry::RingCircleDistance(double x, double y, double radius) const {
    const double r = RingRadius(x, y);
    const double gradient = r > 0 ? std::hypot(x, y / (SinB_ * SinB_)) / r : 1;
    return std::abs(r - radius) / gradient;
}

double IncidenceCosine(const TBodyGeometry& g, const TGlobePoint& p) {
    return Dot(p.Normal, g.Sun());
}

double AlbedoFactor(const TBody& body, const TGlobePoint& p) {
    double factor = 1;
    const double lat = p.Latitude_deg * DegreesToRadians;
    for (const TAlbedoPatch& patch : body.Patches) {
        const double plat = patch.Latitude_deg * DegreesToRadians;
        const double dlon = (p.Longitude_deg - patch.Longitude_deg) * DegreesToRadians;
        const double cosArc =
            std::sin(lat) * std::sin(plat) + std::cos(lat) * std::cos(plat) * std::cos(dlon);
        const double arc_deg = std::acos(std::clamp(cosArc, -1.0, 1.0)) / DegreesToRadians;
        factor *= 1 + patch.Contrast *
                          SoftStep(arc_deg, PatchCoreShare * patch.Radius_deg, patch.Radius_deg);
    }
    for (const TAlbedoBand& band : body.Bands) {
        const double middle = (band.SouthLatitude_deg + band.NorthLatitude_deg) / 2;
        const double half = (band.NorthLatitude_deg - band.SouthLatitude_deg) / 2;
        factor *= 1 + band.Contrast * SoftStep(std::abs(p.Latitude_deg - middle),
                                               half - BandEdge_deg / 2, half + BandEdge_deg / 2);
    }
    return factor;
}
