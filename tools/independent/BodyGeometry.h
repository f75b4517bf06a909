#pragma once

#include "tools/independent/IndependentScene.h"

#include <optional>

// The body seen from far away, in its sky frame (x along the projected equator, y along the
// projected north pole, z towards the observer), lengths in equatorial radii: an oblate
// spheroid whose pole leans towards the observer by the sub-observer latitude, lit by a
// distant Sun at the phase angle.

struct TVector {
    double X = 0, Y = 0, Z = 0;
};

double Dot(const TVector& a, const TVector& b);

// Where the line of sight through (x, y) meets the globe's near side.
struct TGlobePoint {
    TVector Point;
    TVector Normal;           // unit, outwards
    double Latitude_deg = 0;  // planetographic: the normal's angle from the equator
    double Longitude_deg = 0; // from the central meridian, towards +x
};

class TBodyGeometry {
public:
    explicit TBodyGeometry(const TBody& body);

    std::optional<TGlobePoint> Hit(double x, double y) const;
    // Whether the globe stands between the point and the Sun.
    bool InGlobeShadow(const TVector& point) const;
    // Distance (equatorial radii) from (x, y) to the globe's outline, near it.
    double OutlineDistance(double x, double y) const;
    // The ring plane's radius (equatorial radii) and depth along the line of sight at (x, y).
    double RingRadius(double x, double y) const;
    TVector RingPoint(double x, double y) const;
    // The ring-plane radius where the sunlight towards `point` crosses it, or a negative value.
    double SunlightRingCrossing(const TVector& point) const;
    // Distance (equatorial radii) in the sky plane from (x, y) to the ring circle `radius`.
    double RingCircleDistance(double x, double y, double radius) const;

    const TVector& Sun() const { return Sun_; }
    const TVector& Pole() const { return Pole_; }
    double OutlineMinor() const { return OutlineMinor_; }

private:
    TVector ToBody(const TVector& sky) const; // (u, v, w): equator, central meridian, pole
    double PolarRatio_;
    double SinB_, CosB_;
    double OutlineMinor_; // the outline's semi-minor axis
    TVector Sun_, Pole_;
};

// Cosines of the incidence and the emission at a globe point.
double IncidenceCosine(const TBodyGeometry& g, const TGlobePoint& p);
inline double EmissionCosine(const TGlobePoint& p) {
    return p.Normal.Z;
}

// The albedo factor of the patches and bands at a globe point.
double AlbedoFactor(const TBody& body, const TGlobePoint& p);
