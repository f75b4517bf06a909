#include "astro/AstropyUnit.h"

#include "astro/AngleConstants.h"
#include "astro/OrvalisError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr long double DaysPerJulianCentury = 36525.0L;
constexpr long double J2000ModifiedJulianDate = 51544.5L;
constexpr long double LightTravelAuPerDay = 173.14L;
constexpr long double KilometresPerAu = 149597870.0L;
constexpr long double ArcSecondsPerDegree = 3600.0L;

// Last date of the Julian calendar, 1582-10-04, as 10000 * year + 100 * month + day.
constexpr long double LastJulianCalendarDate = 15821004.1L;

constexpr int Sun = 0;
constexpr int Earth = 3;
constexpr int FirstPlanet = 1;
constexpr int LastPlanet = 9;
constexpr int RotationSystemCount = 3;

// Fixed mean elements of J2000 (ecliptic and equinox of J2000), one row per planet 1..9.
struct TMeanElements {
    long double a_au;
    long double e;
    long double M0_deg;            // mean anomaly at the epoch
    long double n_deg_per_century; // mean motion
    long double Node_deg;
    long double Inclination_deg;
    long double Perihelion_deg; // longitude of perihelion
};

constexpr TMeanElements MeanElements[LastPlanet] = {
    {0.387099L, 0.205634L, 174.7947L, 149472.6738L, 48.331L, 7.0048L, 77.4552L},
    {0.723332L, 0.006773L, 50.4071L, 58517.8149L, 76.68L, 3.3946L, 131.5718L},
    {1.0L, 0.016709L, 357.5256L, 35999.372L, 174.876L, 0.0L, 102.94L},
    {1.523692L, 0.093405L, 19.3879L, 19140.3023L, 49.557L, 1.8496L, 336.059L},
    {5.202437L, 0.048402L, 250.3274L, 3035.2275L, 100.4683L, 1.3047L, 15.7192L},
    {9.551712L, 0.05234L, 267.2465L, 1219.6465L, 113.6439L, 2.4855L, 90.9682L},
    {19.293108L, 0.044846L, 118.432L, 424.815L, 74.0903L, 0.7733L, 176.6152L},
    {30.257162L, 0.007985L, 292.4716L, 216.3047L, 131.775L, 1.77L, 3.0962L},
    {39.783607L, 0.254351L, 8.2304L, 143.4629L, 110.3865L, 17.1201L, 224.7424L},
};

// Epoch of the mean anomaly: J2000 for Mercury to Mars, MJD 50000 for Jupiter to Pluto.
constexpr long double InnerPlanetEpoch_centuries = 0.0L;
constexpr long double OuterPlanetEpoch_centuries = -0.042286105L;
constexpr int LastInnerPlanet = 4;

// Equatorial radius and geometric flattening, one row per planet 1..9.
struct TPlanetSize {
    long double Radius_km;
    long double Flattening;
};

constexpr TPlanetSize PlanetSizes[LastPlanet] = {
    {2439.0L, 0.0L},       {6051.0L, 0.0L},        {6378.14L, 0.00335281L},
    {3393.4L, 0.0051865L}, {71398.0L, 0.0648088L}, {60000.0L, 0.1076209L},
    {25400.0L, 0.03L},     {24300.0L, 0.0259L},    {1500.0L, 0.0L},
};

// Angle of the prime meridian, W = W0 + rate * d with d in days from J2000.
struct TPrimeMeridian {
    long double W0_deg;
    long double Rate_deg_per_day;
};

// IAU rotation elements: pole alpha0 = a + a_rate * T, delta0 = d + d_rate * T (T in
// centuries), prime meridian per rotation system I, II, III.
struct TRotationElements {
    long double Alpha0_deg;
    long double Alpha0Rate_deg_per_century;
    long double Delta0_deg;
    long double Delta0Rate_deg_per_century;
    std::array<TPrimeMeridian, RotationSystemCount> W;
    bool WestLongitude;
};

// Bodies with one rotation answer every system with it.
constexpr std::array<TPrimeMeridian, RotationSystemCount>
OneRotation(long double w0_deg, long double rate_deg_per_day) {
    return {{{w0_deg, rate_deg_per_day}, {w0_deg, rate_deg_per_day}, {w0_deg, rate_deg_per_day}}};
}

// clang-format off
constexpr TRotationElements RotationElements[LastPlanet] = {
    //  alpha0   rate     delta0   rate     W in systems I, II, III                        west
    {281.02L,  -0.033L, 61.45L,  -0.005L, OneRotation(329.71L, 6.1385025L),                true},
    {272.78L,   0.0L,   67.21L,   0.0L,   OneRotation(159.91L, -1.4814205L),               false},
    {0.0L,     -0.641L, 90.0L,   -0.557L, OneRotation(100.21L, 360.9856123L),              true},
    {317.681L, -0.108L, 52.886L, -0.061L, OneRotation(176.655L, 350.891983L),              true},
    {268.05L,  -0.009L, 64.49L,   0.003L, {{{67.1L, 877.9L}, {43.3L, 870.27L},
                                            {284.95L, 870.536L}}},                       true},
    {40.66L,   -0.036L, 83.52L,  -0.004L, {{{227.2037L, 844.3L}, {227.2037L, 844.3L},
                                            {38.9L, 810.7939024L}}},                     true},
    {257.43L,   0.0L,  -15.1L,    0.0L,   OneRotation(261.62L, -554.913L),                 true},
    {295.33L,   0.0L,   40.65L,   0.0L,   OneRotation(107.21L, 468.75L),                   false},
    {311.63L,   0.0L,   4.18L,    0.0L,   OneRotation(252.66L, -56.364L),                  false},
};
// clang-format on

// The Sun's radius and rotation elements (the pole is fixed).
constexpr long double SunRadius_km = 696000.0L;
constexpr long double SunPoleAlpha0_deg = 285.96L;
constexpr long double SunPoleDelta0_deg = 63.96L;
constexpr long double SunW0_deg = 84.11L;
constexpr long double SunWRate_deg_per_century = 518085.21L;

bool IsPlanetNumber(int planet) {
    return planet >= FirstPlanet && planet <= LastPlanet;
}

// Keeps the sign of the unreduced angle: the result lies strictly within -360..+360.
long double ReduceKeepingSign(long double w_deg) {
    return 360.0L * (w_deg / 360.0L - IntPart(w_deg / 360.0L));
}

long double Length(const TVector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

TVector3 Difference(const TVector3& a, const TVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

TVector3 Negated(const TVector3& v) {
    return {-v.x, -v.y, -v.z};
}

// Heliocentric position in AU on the J2000 equator (obliquity of T = 0).
TVector3 EquatorialPosition(int planet, long double t_centuries) {
    TVector3 ecliptic;
    PlanetPosition(planet, ecliptic, t_centuries);
    TVector3 equatorial;
    EclipticToEquatorial(equatorial, ecliptic.x, ecliptic.y, ecliptic.z, 0.0L);
    return equatorial;
}

} // namespace

// Cosine and sine of an angle in degrees (conversion by pi/180).
long double CosD(long double x_deg) {
    return std::cos(x_deg * DegreesToRadians);
}

long double SinD(long double x_deg) {
    return std::sin(x_deg * DegreesToRadians);
}

// Two-argument arc tangent of y over x (y first), in degrees, -180..+180.
long double ArcTan2D(long double y, long double x) {
    return std::atan2(y, x) * RadiansToDegrees;
}

// Whole part of x, truncated toward zero: floor for x >= 0, ceiling below. Callers pass
// values far inside the 32-bit range that the result goes through (beyond it: undefined).
long double IntPart(long double x) {
    if (x >= 0) {
        return static_cast<std::int32_t>(std::floor(x));
    }
    return static_cast<std::int32_t>(std::ceil(x));
}

// Stores x, y, z into v.
void SetVector(TVector3& v, long double x, long double y, long double z) {
    v.x = x;
    v.y = y;
    v.z = z;
}

// Modified Julian Date of a calendar date and hour of day (with fraction, 24 = next day's 0).
// Julian calendar up to 1582-10-04, Gregorian after (the dropped 5..14 October take the
// Gregorian rule). January and February count as months 13 and 14 of the year before.
// Source: the classic IntPart formula of Montenbruck and Pfleger, Astronomy on the PC.
long double ModifiedJulianDate(long double year, int month, int day, long double hour) {
    const long double date = 10000.0L * year + 100.0L * month + day;
    if (month <= 2) {
        month += 12;
        year -= 1;
    }
    long double b;
    if (date <= LastJulianCalendarDate) {
        b = IntPart((year + 4716.0L) / 4.0L) - 2.0L - 1179.0L;
    } else {
        b = IntPart(year / 400.0L) - IntPart(year / 100.0L) + IntPart(year / 4.0L);
    }
    return (365.0L * year - 679004.0L) + b + IntPart(30.6001L * (month + 1)) + day + hour / 24.0L;
}

// Rotation of three Euler angles in degrees: about z by phi, the new x by theta, the new z
// by psi. m takes rotated-frame coordinates to the reference frame (r_ref = m r_rot); its
// transpose goes back. The third column is the rotated z axis in reference coordinates.
void EulerMatrix(TMatrix3& m, long double phi_deg, long double theta_deg, long double psi_deg) {
    const long double cphi = CosD(phi_deg), sphi = SinD(phi_deg);
    const long double ctheta = CosD(theta_deg), stheta = SinD(theta_deg);
    const long double cpsi = CosD(psi_deg), spsi = SinD(psi_deg);
    m.m[0] = {cpsi * cphi - spsi * ctheta * sphi, -spsi * cphi - cpsi * ctheta * sphi,
              stheta * sphi};
    m.m[1] = {cpsi * sphi + spsi * ctheta * cphi, -spsi * sphi + cpsi * ctheta * cphi,
              -stheta * cphi};
    m.m[2] = {spsi * stheta, cpsi * stheta, ctheta};
}

// Turns ecliptic coordinates (x, y, z) about x by the mean obliquity of T (Julian centuries
// from J2000), IAU 1976: 23.43929111 - (46.815 T + 0.00059 T^2 - 0.001813 T^3) / 3600 deg.
void EclipticToEquatorial(TVector3& v, long double x, long double y, long double z,
                          long double t_centuries) {
    const long double t = t_centuries;
    const long double epsilon_deg =
        23.43929111L - (46.815L * t + 0.00059L * t * t - 0.001813L * t * t * t) / 3600.0L;
    const long double c = CosD(epsilon_deg), s = SinD(epsilon_deg);
    SetVector(v, x, y * c - z * s, y * s + z * c);
}

// Heliocentric ecliptic position (AU, J2000) of planet 1..9 at T Julian centuries from J2000,
// from fixed mean elements with only the mean anomaly moving. Any other number gives the
// zero vector and no report.
void PlanetPosition(int planet, TVector3& v, long double t_centuries) {
    SetVector(v, 0, 0, 0);
    if (!IsPlanetNumber(planet)) {
        return;
    }
    const TMeanElements& el = MeanElements[planet - 1];
    const long double epoch =
        planet <= LastInnerPlanet ? InnerPlanetEpoch_centuries : OuterPlanetEpoch_centuries;
    const long double mean_anomaly_deg = (t_centuries - epoch) * el.n_deg_per_century + el.M0_deg;
    TMatrix3 m;
    EulerMatrix(m, el.Node_deg, el.Inclination_deg, el.Perihelion_deg - el.Node_deg);
    const long double eccentric_deg = SolveKepler(mean_anomaly_deg, el.e);
    const long double x = el.a_au * (CosD(eccentric_deg) - el.e);
    const long double y = el.a_au * std::sqrt((1.0L - el.e) * (1.0L + el.e)) * SinD(eccentric_deg);
    SetVector(v, m.m[0][0] * x + m.m[0][1] * y, m.m[1][0] * x + m.m[1][1] * y,
              m.m[2][0] * x + m.m[2][1] * y);
}

// Eccentric anomaly in degrees, 0..360, for a mean anomaly in degrees (any value) and an
// eccentricity, by Newton's method to 1e-11 rad. Returns 0 when 15 steps are used, even if
// the fifteenth met the tolerance.
long double SolveKepler(long double mean_anomaly_deg, long double eccentricity) {
    constexpr long double Tolerance = 1e-11L;
    constexpr int StepLimit = 15;
    constexpr long double HighEccentricity = 0.8L;
    const long double q = mean_anomaly_deg / 360.0L - IntPart(mean_anomaly_deg / 360.0L);
    long double mean_rad = 2.0L * Pi * q;
    if (mean_rad < 0) {
        mean_rad += 2.0L * Pi;
    }
    long double e_rad = eccentricity < HighEccentricity ? mean_rad : Pi;
    long double f = e_rad - eccentricity * std::sin(e_rad) - mean_rad;
    int counter = 0;
    while (std::fabs(f) > Tolerance && counter < StepLimit) {
        e_rad -= f / (1.0L - eccentricity * std::cos(e_rad));
        f = e_rad - eccentricity * std::sin(e_rad) - mean_rad;
        ++counter;
    }
    if (counter == StepLimit) {
        return 0.0L;
    }
    return e_rad / DegreesToRadians;
}

// Equatorial radius (km) and geometric flattening of planet 1..9. Throws OrvalisError
// "Invalid argument to GeometricFlatOfPlanet()" for any other number, writing nothing.
void GeometricFlatOfPlanet(int planet, long double& radius_km, long double& flattening) {
    if (!IsPlanetNumber(planet)) {
        throw OrvalisError("Invalid argument to GeometricFlatOfPlanet()");
    }
    radius_km = PlanetSizes[planet - 1].Radius_km;
    flattening = PlanetSizes[planet - 1].Flattening;
}

// IAU rotation elements of planet 1..9 in rotation system 1..3 at T Julian centuries:
// pole alpha0, delta0 (deg, J2000 equator) and prime meridian W (deg, reduced keeping its
// sign, -360 < W < 360), and whether longitudes count west. Throws OrvalisError on a bad
// planet number first, then on a bad system, writing nothing.
void OrientOfPlanet(int planet, int system, long double t_centuries, long double& alpha0_deg,
                    long double& delta0_deg, long double& w_deg, bool& west_longitude) {
    if (!IsPlanetNumber(planet)) {
        throw OrvalisError("Invalid argument to OrientOfPlanet() : Planet number");
    }
    if (system < 1 || system > RotationSystemCount) {
        throw OrvalisError("Invalid argument to OrientOfPlanet() : Rotate system");
    }
    const TRotationElements& el = RotationElements[planet - 1];
    const TPrimeMeridian& meridian = el.W[system - 1];
    const long double d_days = DaysPerJulianCentury * t_centuries;
    alpha0_deg = el.Alpha0_deg + el.Alpha0Rate_deg_per_century * t_centuries;
    delta0_deg = el.Delta0_deg + el.Delta0Rate_deg_per_century * t_centuries;
    w_deg = ReduceKeepingSign(meridian.W0_deg + meridian.Rate_deg_per_day * d_days);
    west_longitude = el.WestLongitude;
}

// Point of a body under the viewing point: d is the equatorial vector from the viewer to the
// body, alpha0, delta0, w its rotation elements (deg). Longitude 0..360 (negated first when
// counted west), planetocentric and planetographic latitude (deg). Seen exactly along the
// pole the latitudes are +-90.
void PlanetographicPoint(bool west_longitude, TPlanetographicPoint& result, const TVector3& d,
                         long double alpha0_deg, long double delta0_deg, long double w_deg,
                         long double flattening) {
    TMatrix3 matrix;
    EulerMatrix(matrix, alpha0_deg + 90.0L, 90.0L - delta0_deg, w_deg);
    const auto& m = matrix.m;
    const TVector3 s = Negated(d);
    const long double bx = m[0][0] * s.x + m[1][0] * s.y + m[2][0] * s.z;
    const long double by = m[0][1] * s.x + m[1][1] * s.y + m[2][1] * s.z;
    const long double bz = m[0][2] * s.x + m[1][2] * s.y + m[2][2] * s.z;
    const long double equatorial = std::sqrt(bx * bx + by * by);
    if (equatorial == 0) {
        // Along the pole the ratio below is infinite (0/0 for a zero vector): give +-90 directly.
        result.CentricLatitude = bz < 0 ? -90.0L : 90.0L;
        result.GraphicLatitude = result.CentricLatitude;
    } else {
        const long double ratio = bz / equatorial;
        const long double squeeze = (1.0L - flattening) * (1.0L - flattening);
        result.CentricLatitude = std::atan(ratio) * RadiansToDegrees;
        result.GraphicLatitude = std::atan(ratio / squeeze) * RadiansToDegrees;
    }
    long double longitude = ArcTan2D(by, bx);
    if (west_longitude) {
        longitude = -longitude;
    }
    if (longitude < 0) {
        longitude += 360.0L;
    }
    result.PointLongitude = longitude;
}

// Sun and Earth distances (AU), phase angle Sun-planet-Earth (deg) and illuminated fraction
// of a planet at p seen from the Earth at e (heliocentric, AU). The cosine of the phase angle
// is clamped into -1..1 so that an exact alignment gives 0 or 180, never NaN.
void PhaseGeometry(TPhaseGeometry& result, const TVector3& p, const TVector3& e) {
    const long double r = Length(p);
    const long double big_r = Length(e);
    const long double delta = Length(Difference(p, e));
    const long double cos_phase = (delta * delta + r * r - big_r * big_r) / (2.0L * delta * r);
    // Rounding can push an exact alignment just past +-1, outside the arccosine's domain.
    const long double clamped = std::clamp(cos_phase, -1.0L, 1.0L);
    result.SunDistance = r;
    result.EarthDistance = delta;
    result.PhaseAngle = std::acos(clamped) * RadiansToDegrees;
    result.Illumination = (1.0L + clamped) * 0.5L;
}

namespace {

// Saturn's rings: |sin| of the Sun's latitude on the planet, and the longitude difference
// of the sub-solar and sub-Earth points in hundreds of degrees, folded to at most 180.
long double SaturnBaseMagnitude(long double sun_latitude_deg,
                                long double longitude_difference_deg) {
    const long double s = std::fabs(SinD(sun_latitude_deg));
    long double g = std::fabs(longitude_difference_deg / 100.0L);
    if (g > 1.8L) {
        g = std::fabs(g - 3.6L);
    }
    return -8.88L - 2.60L * s + 1.25L * s * s + 4.40L * g;
}

long double BaseMagnitude(int planet, long double x, long double sun_latitude_deg,
                          long double longitude_difference_deg) {
    switch (planet) {
    case 1:
        return -0.42L + 3.80L * x - 2.73L * x * x + 2.00L * x * x * x;
    case 2:
        return -4.40L + 0.09L * x + 2.39L * x * x - 0.65L * x * x * x;
    case 3:
        return -3.86L;
    case 4:
        return -1.52L + 1.60L * x;
    case 5:
        return -9.40L + 0.50L * x;
    case 6:
        return SaturnBaseMagnitude(sun_latitude_deg, longitude_difference_deg);
    case 7:
        return -7.19L;
    case 8:
        return -6.87L;
    case 9:
        return -1.00L;
    default:
        return 0.0L;
    }
}

} // namespace

// Visual magnitude of planet 1..9 from its Sun and Earth distances (AU) and phase angle (deg);
// for Saturn also the Sun's latitude on the planet and the sub-solar minus sub-Earth longitude
// (deg) for the rings. Other numbers give only 5 log10(r Delta). Phase laws of the
// Astronomical Almanac as given in Meeus, Astronomical Algorithms.
long double PlanetMagnitude(int planet, long double sun_distance_au, long double earth_distance_au,
                            long double phase_angle_deg, long double sun_latitude_deg,
                            long double longitude_difference_deg) {
    const long double x = phase_angle_deg / 100.0L;
    return BaseMagnitude(planet, x, sun_latitude_deg, longitude_difference_deg) +
           5.0L * std::log10(sun_distance_au * earth_distance_au);
}

namespace {

void SunEphemeris(TPhysicalEphemeris& result, long double t_centuries) {
    const long double distance_au = Length(EquatorialPosition(Earth, t_centuries));
    const long double light_time_days = distance_au / LightTravelAuPerDay;
    const TVector3 earth =
        EquatorialPosition(Earth, t_centuries - light_time_days / DaysPerJulianCentury);
    const long double w_deg = ReduceKeepingSign(SunW0_deg + SunWRate_deg_per_century * t_centuries);
    TPlanetographicPoint sub_earth;
    PlanetographicPoint(false, sub_earth, Negated(earth), SunPoleAlpha0_deg, SunPoleDelta0_deg,
                        w_deg, 0.0L);
    result.Diameter =
        2.0L * std::asin(SunRadius_km / (distance_au * KilometresPerAu)) / DegreesToRadians;
    result.Planet = Sun;
    result.CentralMeridian1 = sub_earth.PointLongitude;
}

// Which central meridians the record carries, by planet number.
struct TFilledMeridians {
    bool System1, System2, System3;
};

TFilledMeridians FilledMeridians(int planet) {
    switch (planet) {
    case 5:
        return {true, true, true};
    case 6:
        return {true, false, true};
    case 7:
    case 8:
        return {false, false, true};
    default:
        return {true, false, false};
    }
}

void PlanetEphemeris(int planet, TPhysicalEphemeris& result, long double t_centuries) {
    const TVector3 earth = EquatorialPosition(Earth, t_centuries);
    const long double distance_au =
        Length(Difference(EquatorialPosition(planet, t_centuries), earth));
    const long double t_emitted =
        t_centuries - distance_au / LightTravelAuPerDay / DaysPerJulianCentury;
    const TVector3 position = EquatorialPosition(planet, t_emitted);
    const TVector3 from_earth = Difference(position, earth);
    long double radius_km, flattening;
    GeometricFlatOfPlanet(planet, radius_km, flattening);
    result.Diameter = 2.0L * ArcSecondsPerDegree *
                      std::asin(radius_km / (distance_au * KilometresPerAu)) / DegreesToRadians;

    long double alpha0_deg = 0, delta0_deg = 0, w_deg[RotationSystemCount] = {};
    bool west_longitude = false;
    TPlanetographicPoint sub_earth[RotationSystemCount];
    for (int k = 0; k < RotationSystemCount; ++k) {
        OrientOfPlanet(planet, k + 1, t_emitted, alpha0_deg, delta0_deg, w_deg[k], west_longitude);
        PlanetographicPoint(west_longitude, sub_earth[k], from_earth, alpha0_deg, delta0_deg,
                            w_deg[k], flattening);
    }
    TPlanetographicPoint sub_sun;
    PlanetographicPoint(west_longitude, sub_sun, position, alpha0_deg, delta0_deg, w_deg[0],
                        flattening);
    TPhaseGeometry phase;
    PhaseGeometry(phase, position, earth);

    result.Magnitude = PlanetMagnitude(planet, phase.SunDistance, phase.EarthDistance,
                                       phase.PhaseAngle, sub_sun.CentricLatitude,
                                       sub_sun.PointLongitude - sub_earth[0].PointLongitude);
    result.Planet = planet;
    result.Illumination = phase.Illumination;
    result.PhaseAngle = phase.PhaseAngle;
    const TFilledMeridians filled = FilledMeridians(planet);
    result.CentralMeridian1 = filled.System1 ? sub_earth[0].PointLongitude : 0.0L;
    result.CentralMeridian2 = filled.System2 ? sub_earth[1].PointLongitude : 0.0L;
    result.CentralMeridian3 = filled.System3 ? sub_earth[2].PointLongitude : 0.0L;
}

} // namespace

// Apparent diameter, magnitude, illumination, phase angle and central meridians of the Sun (0)
// or planet 1, 2, 4..9 at a Universal Time calendar instant (UT taken as the time scale).
// Diameter in arc seconds, for the Sun in degrees. The Earth (3) and numbers outside 0..9
// give an all-zero record. One light-time step, no precession, nutation or aberration.
void PhysicalEphemeris(int planet, int year, int month, int day, int hour, int minute,
                       TPhysicalEphemeris& result) {
    result = TPhysicalEphemeris{};
    if (planet < Sun || planet > LastPlanet || planet == Earth) {
        return;
    }
    const long double mjd = ModifiedJulianDate(year, month, day, hour + minute / 60.0L);
    const long double t_centuries = (mjd - J2000ModifiedJulianDate) / DaysPerJulianCentury;
    if (planet == Sun) {
        SunEphemeris(result, t_centuries);
    } else {
        PlanetEphemeris(planet, result, t_centuries);
    }
}
