#pragma once

#include <array>

// Physical ephemeris of the Sun and planets: fixed mean elements of J2000, IAU rotation
// elements, sub-Earth and sub-solar points. Angles in degrees, time T in Julian centuries
// from MJD 51544.5 (UT used as it comes), distances in AU, radii in km.
// Planet numbers: 0 Sun, 1 Mercury, 2 Venus, 3 Earth, 4 Mars, 5 Jupiter, 6 Saturn,
// 7 Uranus, 8 Neptune, 9 Pluto. Rotation systems 1, 2, 3.

struct TVector3 {
    long double x = 0;
    long double y = 0;
    long double z = 0;
};

// Row by row: m[0][0] is m11, m[0][2] is m13, m[2][0] is m31.
struct TMatrix3 {
    std::array<std::array<long double, 3>, 3> m{};
};

struct TPlanetographicPoint {
    long double PointLongitude = 0;  // deg, 0..360
    long double CentricLatitude = 0; // deg
    long double GraphicLatitude = 0; // deg
};

struct TPhaseGeometry {
    long double SunDistance = 0;   // AU
    long double EarthDistance = 0; // AU
    long double PhaseAngle = 0;    // deg
    long double Illumination = 0;  // 0..1
};

struct TPhysicalEphemeris {
    int Planet = 0;
    long double Diameter = 0; // arc seconds for planets, DEGREES for the Sun
    long double Magnitude = 0;
    long double Illumination = 0;
    long double PhaseAngle = 0; // deg
    long double CentralMeridian1 = 0;
    long double CentralMeridian2 = 0;
    long double CentralMeridian3 = 0;
};

long double CosD(long double x_deg);
long double SinD(long double x_deg);
long double ArcTan2D(long double y, long double x);
long double IntPart(long double x);
void SetVector(TVector3& v, long double x, long double y, long double z);
long double ModifiedJulianDate(long double year, int month, int day, long double hour);
void EulerMatrix(TMatrix3& m, long double phi_deg, long double theta_deg, long double psi_deg);
void EclipticToEquatorial(TVector3& v, long double x, long double y, long double z,
                          long double t_centuries);

void PlanetPosition(int planet, TVector3& v, long double t_centuries);
long double SolveKepler(long double mean_anomaly_deg, long double eccentricity);
void GeometricFlatOfPlanet(int planet, long double& radius_km, long double& flattening);
void OrientOfPlanet(int planet, int system, long double t_centuries, long double& alpha0_deg,
                    long double& delta0_deg, long double& w_deg, bool& west_longitude);

void PlanetographicPoint(bool west_longitude, TPlanetographicPoint& result, const TVector3& d,
                         long double alpha0_deg, long double delta0_deg, long double w_deg,
                         long double flattening);
void PhaseGeometry(TPhaseGeometry& result, const TVector3& p, const TVector3& e);
long double PlanetMagnitude(int planet, long double sun_distance_au, long double earth_distance_au,
                            long double phase_angle_deg, long double sun_latitude_deg,
                            long double longitude_difference_deg);

void PhysicalEphemeris(int planet, int year, int month, int day, int hour, int minute,
                       TPhysicalEphemeris& result);
