#pragma once

#include "astro/DateTime.h"

#include <string>

// Records of the body model. Angles in degrees (right ascension and hour angle in hours),
// distances in AU, the day number `day` = 1.0 at 2000-01-01 00:00 UT (UT throughout).

// Ecliptic frame of date: x towards the equinox, z towards the ecliptic north pole.
struct TCartesianCoordinates {
    long double x = 0;
    long double y = 0;
    long double z = 0;
};

// Ecliptic (longitude 0..360, latitude, radius AU), equatorial (longitude = RA in HOURS,
// latitude = declination, radius AU) or an observer (east longitude, north latitude, unused).
struct TSphericalCoordinates {
    long double longitude = 0;
    long double latitude = 0;
    long double radius = 0;
};

// Altitude and azimuth in degrees; azimuth from north through east, 0 <= A < 360.
struct TAltAz {
    long double altitude = 0;
    long double azimuth = 0;
};

// An angle split into its sign and unsigned parts.
struct TDegMinSec {
    bool Negative = false;
    long double Degrees = 0;
    long double Minutes = 0;
    long double Seconds = 0;
};

// Trigonometry and reduction.
long double SinDeg(long double angle_deg);
long double CosDeg(long double angle_deg);
long double TanDeg(long double angle_deg);
long double SinHours(long double angle_hours);
long double CosHours(long double angle_hours);
long double ArcTan2Deg(long double y, long double x);
long double WrapPeriod(long double x, long double period);
long double Wrap360(long double x);
long double Wrap24(long double x);

// Vectors and coordinates.
TCartesianCoordinates MakeCartesian(long double x, long double y, long double z);
TSphericalCoordinates MakeSpherical(long double longitude, long double latitude,
                                    long double radius);
long double VectorLength(const TCartesianCoordinates& v);
TCartesianCoordinates NormalizeVector(const TCartesianCoordinates& v);
TCartesianCoordinates SubtractVectors(const TCartesianCoordinates& a,
                                      const TCartesianCoordinates& b);
long double AngleBetweenVectors(const TCartesianCoordinates& a, const TCartesianCoordinates& b);
TSphericalCoordinates CartesianToSpherical(long double x, long double y, long double z);

// Time scale and sidereal time.
TDateTime LocalTimeToUT(TDateTime local);
// The machine's local clock reading at the UT instant `ut`, to the millisecond.
TDateTime UTToLocalTime(TDateTime ut);
long double UnixMilliseconds(TDateTime local);
long double DayNumber(TDateTime local);
long double UTDayNumber(TDateTime ut);
long double DaysSinceJ2000(long double day);
long double JulianCenturies(long double day);
long double GreenwichSiderealTime(long double day);

// Horizon and angle text.
TAltAz EquatorialToHorizontal(const TSphericalCoordinates& equatorial,
                              const TSphericalCoordinates& location, long double day,
                              long double refraction_arcmin);
TDegMinSec SplitDegMin(long double angle_deg);
TDegMinSec SplitDegMinSec(long double angle_deg);
std::string Declination(int mode, long double angle_deg);

// Helpers of the orbital model.
// Mean anomalies of Jupiter and Saturn at day 0 (deg) and their daily motions (deg/day),
// shared by the two planets' elements and the perturbation terms of Jupiter, Saturn, Uranus.
constexpr long double JupiterMeanAnomalyAtDay0 = 19.895L;
constexpr long double JupiterMeanMotion = 0.0830853001L;
constexpr long double SaturnMeanAnomalyAtDay0 = 316.967L;
constexpr long double SaturnMeanMotion = 0.0334442282L;
long double EccentricAnomaly(long double mean_anomaly_deg, long double eccentricity);
TCartesianCoordinates EarthHeliocentricCoordinates(long double day);
TCartesianCoordinates SunGeocentricCoordinates(long double day);
long double SunMeanLongitude(long double day);
long double GeocentricLatitude(long double latitude_deg);
long double GeocentricRadius(long double latitude_deg);
long double JupiterMeanAnomaly(long double day);
long double SaturnMeanAnomaly(long double day);
