#pragma once

#include "astro/AstroAngleUnit.h"

#include <string>

struct TBodyConstants;

// One body of the solar system, described by mean elements that are linear in the day
// number. Objects are immutable after construction and cache nothing; every operation
// that calls another goes through the virtual table, so overrides take effect everywhere.
class TPlanets {
public:
    TPlanets();
    virtual ~TPlanets() = default;

    virtual TCartesianCoordinates EclipticCartesianCoordinates(long double day) const; // 1
    virtual TSphericalCoordinates EclipticAngularCoordinates(long double day) const;   // 2
    virtual long double DistanceFromEarth(long double day) const;                      // 3
    virtual long double DistanceFromSun(long double day) const;                        // 4
    virtual long double VisualMagnitude(long double day) const;                        // 5
    virtual TCartesianCoordinates GeocentricCoordinates(long double day) const;        // 6
    virtual TSphericalCoordinates
    EquatorialCoordinates(long double day,
                          const TSphericalCoordinates& location) const; // 7
    virtual TAltAz HorizontalCoordinates(long double day,
                                         const TSphericalCoordinates& location) const; // 8
    virtual long double PerturbEclipticLatitude(long double d) const;                  // 9
    virtual long double PerturbEclipticLongitude(long double d) const;                 // 10
    virtual long double MeanAnomaly(long double day) const;                            // 11
    virtual long double NodeLongitude(long double day) const;                          // 12
    virtual long double Perihelion(long double day) const;                             // 13
    virtual TCartesianCoordinates Perturb(long double xh, long double yh, long double zh,
                                          long double day) const;         // 14
    virtual long double SunEarthPhaseAngle(long double day) const;        // 15
    virtual long double AngleWithSunInDegrees(long double day) const;     // 16
    virtual long double EquatorialAngularDiameter(long double day) const; // 17

    const std::string& Name() const { return FName; }

protected:
    // Set by the body constructors only.
    std::string FName;
    long double N0 = 0, Nc = 0; // node, deg and deg/day
    long double i0 = 0, ic = 0; // inclination, deg and deg/day
    long double w0 = 0, wc = 0; // argument of perihelion, deg and deg/day
    long double a0 = 0, ac = 0; // semi-major axis, AU and AU/day
    long double e0 = 0, ec = 0; // eccentricity, 1 and 1/day
    long double M0 = 0, Mc = 0; // mean anomaly, deg and deg/day
    long double magBase = 0;
    long double magPhaseFactor = 0;
    long double magNonlinearFactor = 0;
    long double magNonlinearExponent = 0;
    long double FEquatorialRadiusInMeters = 0;
    long double FPolarRadiusInMeters = 0;

    // The same heliocentric-to-equatorial chain for every body, with the parallax of a
    // near body taken out for the observer at `location`.
    TSphericalCoordinates TopocentricEquatorialCoordinates(const TSphericalCoordinates& location,
                                                           long double day) const;

    // Shared by the body classes: their constants, the planets' geometric distance from the
    // Earth, the perturbation of Jupiter, Saturn and Uranus, the diameter of a radius.
    void AssignConstants(const TBodyConstants& constants);
    long double GeometricDistanceFromEarth(long double day) const;
    TCartesianCoordinates PerturbedPosition(long double xh, long double yh, long double zh,
                                            long double day) const;
    long double AngularDiameterOfRadius(long double radius_m, long double day) const;
};

// The opening B of Saturn's rings towards the Earth, radians, from Saturn's geocentric
// ecliptic position g (AU) at `day`: B = arcsin(sin b cos i - cos b sin i sin(l - N)), l and b
// its longitude and latitude, i = 28.06 deg and N = 169.51 + 0.0000382 day deg the ring
// plane's inclination and node, as the magnitude's ring term uses it (sign included).
long double SaturnRingTiltRad(const TCartesianCoordinates& g, long double day);

class TSun : public TPlanets {
public:
    TSun();
    TCartesianCoordinates EclipticCartesianCoordinates(long double day) const override;
    TSphericalCoordinates EclipticAngularCoordinates(long double day) const override;
    long double DistanceFromEarth(long double day) const override;
    long double DistanceFromSun(long double day) const override;
    long double VisualMagnitude(long double day) const override;
    TCartesianCoordinates GeocentricCoordinates(long double day) const override;
    TSphericalCoordinates
    EquatorialCoordinates(long double day, const TSphericalCoordinates& location) const override;
    TAltAz HorizontalCoordinates(long double day,
                                 const TSphericalCoordinates& location) const override;
    long double SunEarthPhaseAngle(long double day) const override;
    long double AngleWithSunInDegrees(long double day) const override;
};

class TMercury : public TPlanets {
public:
    TMercury();
    long double DistanceFromEarth(long double day) const override;
};

class TVenus : public TPlanets {
public:
    TVenus();
    long double DistanceFromEarth(long double day) const override;
};

class TMars : public TPlanets {
public:
    TMars();
    long double DistanceFromEarth(long double day) const override;
};

class TJupiter : public TPlanets {
public:
    TJupiter();
    long double DistanceFromEarth(long double day) const override;
    long double PerturbEclipticLatitude(long double d) const override;
    long double PerturbEclipticLongitude(long double d) const override;
    TCartesianCoordinates Perturb(long double xh, long double yh, long double zh,
                                  long double day) const override;
};

class TSaturn : public TPlanets {
public:
    TSaturn();
    long double DistanceFromEarth(long double day) const override;
    long double VisualMagnitude(long double day) const override;
    long double PerturbEclipticLatitude(long double d) const override;
    long double PerturbEclipticLongitude(long double d) const override;
    TCartesianCoordinates Perturb(long double xh, long double yh, long double zh,
                                  long double day) const override;
    // Apparent diameter of the outer ring, degrees.
    long double RingAngularDiameter(long double day) const;

protected:
    long double FOuterRingRadiusInMeters = 0;
};

class TUranus : public TPlanets {
public:
    TUranus();
    long double DistanceFromEarth(long double day) const override;
    long double PerturbEclipticLatitude(long double d) const override;
    long double PerturbEclipticLongitude(long double d) const override;
    TCartesianCoordinates Perturb(long double xh, long double yh, long double zh,
                                  long double day) const override;
};

class TNeptune : public TPlanets {
public:
    TNeptune();
    long double DistanceFromEarth(long double day) const override;
};
