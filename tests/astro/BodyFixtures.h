#pragma once

#include "astro/AstronomyUnit.h"

// A body whose geocentric vector (AU) the test chooses; everything that reads it through
// the virtual slot (distance, equatorial position, ring tilt) follows.
template <class Body> class FixedGeocentric : public Body {
public:
    explicit FixedGeocentric(TCartesianCoordinates geocentric) : geocentric_(geocentric) {}
    TCartesianCoordinates GeocentricCoordinates(long double) const override { return geocentric_; }

private:
    TCartesianCoordinates geocentric_;
};

// A body with chosen distances (AU) and phase angle (degrees) as well, for the magnitude
// and diameter formulas.
template <class Body> class FixedGeometry : public FixedGeocentric<Body> {
public:
    FixedGeometry(long double earth_distance, long double sun_distance, long double phase_angle,
                  TCartesianCoordinates geocentric = {1, 0, 0})
        : FixedGeocentric<Body>(geocentric), earth_distance_(earth_distance),
          sun_distance_(sun_distance), phase_angle_(phase_angle) {}
    long double DistanceFromEarth(long double) const override { return earth_distance_; }
    long double DistanceFromSun(long double) const override { return sun_distance_; }
    long double SunEarthPhaseAngle(long double) const override { return phase_angle_; }

private:
    long double earth_distance_, sun_distance_, phase_angle_;
};
