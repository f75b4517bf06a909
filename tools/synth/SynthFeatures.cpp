#include "tools/synth/SynthFeatures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180.0;
constexpr double SpotSoftEdge = 1.0 / 3; // of its size, over which a spot fades out

struct TVector {
    double X, Y, Z;
};

double Dot(const TVector& a, const TVector& b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

TVector Cross(const TVector& a, const TVector& b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

TVector Normalised(const TVector& a) {
    const double length = std::sqrt(Dot(a, a));
    return {a.X / length, a.Y / length, a.Z / length};
}

// The spot's centre and its local east and north on the sphere.
struct TSpotFrame {
    TVector Centre, East, North;
};

TSpotFrame SpotFrame(const TSynthSpot& spot, double tilt_deg) {
    const double tilt = tilt_deg * DegreesToRadians;
    const TVector pole{0, -std::cos(tilt), std::sin(tilt)};
    const TVector meridian{0, std::sin(tilt), std::cos(tilt)}; // the equator facing the observer
    const double lon = spot.Longitude_deg * DegreesToRadians;
    const double lat = spot.Latitude_deg * DegreesToRadians;
    const TVector centre{std::cos(lat) * std::sin(lon),
                         std::cos(lat) * std::cos(lon) * meridian.Y + std::sin(lat) * pole.Y,
                         std::cos(lat) * std::cos(lon) * meridian.Z + std::sin(lat) * pole.Z};
    const TVector toEast = Cross(pole, centre);
    // At a pole every direction is south: any east will do for a round cap.
    const TVector east = Dot(toEast, toEast) < 1e-12 ? TVector{1, 0, 0} : Normalised(toEast);
    return {centre, east, Cross(centre, east)};
}

// 1 inside the spot, fading to 0 at its edge: d is the distance over the spot's half size.
double SpotWeight(double d) {
    if (d >= 1) {
        return 0;
    }
    const double fade = (d - (1 - SpotSoftEdge)) / SpotSoftEdge;
    return fade <= 0 ? 1 : 0.5 * (1 + std::cos(std::numbers::pi * fade));
}

double SpotCover(const TSynthSpot& spot, double tilt_deg, const TVector& normal) {
    const TSpotFrame frame = SpotFrame(spot, tilt_deg);
    const double along = Dot(normal, frame.Centre);
    if (along <= 0) {
        return 0;
    }
    const double east = std::atan2(Dot(normal, frame.East), along);
    const double north = std::atan2(Dot(normal, frame.North), along);
    return SpotWeight(std::hypot(east / (spot.HalfWidth_deg * DegreesToRadians),
                                 north / (spot.HalfHeight_deg * DegreesToRadians)));
}

} // namespace

double AlbedoFactor(const TSynthFeatures& features, double u, double v, double w) {
    double factor = 1;
    for (const TSynthSpot& spot : features.Spots) {
        factor *= 1 + spot.Contrast * SpotCover(spot, features.PoleTilt_deg, {u, v, w});
    }
    return std::max(0.0, factor);
}

bool InMoonShadow(const TSynthFeatures& features, double u, double v, double w, double sunU,
                  double sunV, double sunW) {
    for (const TSynthTransit& moon : features.Transits) {
        const TVector toMoon{moon.U - u, moon.V - v, moon.Distance - w};
        const double alongSun = toMoon.X * sunU + toMoon.Y * sunV + toMoon.Z * sunW;
        if (alongSun > 0 && Dot(toMoon, toMoon) - alongSun * alongSun < moon.Radius * moon.Radius) {
            return true;
        }
    }
    return false;
}

const TSynthTransit* TransitMoonAt(const TSynthFeatures& features, double u, double v,
                                   double polarScale) {
    for (const TSynthTransit& moon : features.Transits) {
        if (std::hypot(u - moon.U, (v - moon.V) / polarScale) < moon.Radius) {
            return &moon;
        }
    }
    return nullptr;
}
