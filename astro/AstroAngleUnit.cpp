#include "astro/AstroAngleUnit.h"

#include "astro/AngleConstants.h"
#include "astro/DateTime.h"
#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>

namespace {

constexpr long double DegreesPerHour = 15;
constexpr long double HoursPerDay = 24;
constexpr long double DegreesPerTurn = 360;
constexpr long double DaysPerJulianCentury = 36525;
constexpr long double J2000DayNumber = 1.5;    // 2000-01-01 12:00 UT
constexpr TDateTime UnixEpochDateTime = 25569; // 1970-01-01 00:00
constexpr TDateTime Day2000DateTime = 36526;   // 2000-01-01 00:00
constexpr long double MillisecondsPerDay = 24.0L * 60 * 60 * 1000;
constexpr long long MillisecondsPerDayInt = 24LL * 60 * 60 * 1000;
constexpr long long SecondsPerDay = 24LL * 60 * 60;

constexpr long double DotProductTolerance = 1.00000001L;
constexpr long double AltitudeSineTolerance = 1.000001L;
constexpr long double DefaultRefractionArcmin = -34;
constexpr long double HorizonLiftBandDeg = 6; // the lift fades out at 6 degrees from the horizon

// The floor as a signed 32-bit integer, as the models take it; beyond that range (or NaN)
// the integer conversion is invalid and fails instead of yielding garbage.
long double FloorAsInt32(long double x) {
    const long double floored = std::floor(x);
    if (!(floored >= std::numeric_limits<std::int32_t>::min() &&
          floored <= std::numeric_limits<std::int32_t>::max()))
        throw OrvalisError("Invalid floating point operation");
    return static_cast<long double>(static_cast<std::int32_t>(floored));
}

// Shortest text that reads back as the same long double.
std::string RoundTripText(long double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Half-to-even rounding to a whole number (the default rounding mode).
long double RoundEven(long double x) {
    return static_cast<long double>(std::llrint(x));
}

// Seconds east of UTC in force at `instant` in the zone of TZ (or the machine's).
long UtcOffsetAt(std::time_t instant) {
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr)
        throw OrvalisError("Cannot convert local time to UTC");
    return local.tm_gmtoff;
}

// The UTC offset for a local clock reading given as seconds since 1970 read as if UTC.
// A reading that the zone skips (spring forward) or repeats (fall back) takes the offset in
// force before the change: a skipped 02:30 is 03:30 after it, a repeated one the first pass.
long UtcOffsetForLocalReading(std::time_t reading) {
    const long before = UtcOffsetAt(reading - SecondsPerDay);
    const long after = UtcOffsetAt(reading + SecondsPerDay);
    const bool before_fits = UtcOffsetAt(reading - before) == before;
    const bool after_fits = UtcOffsetAt(reading - after) == after;
    return after_fits && !before_fits ? after : before;
}

} // namespace

// Trigonometry: sin, cos, tan of an angle in degrees or in hours (1 h = 15 degrees);
// ArcTan2Deg(y, x) is the angle of (x, y) in degrees, -180..180.

long double SinDeg(long double angle_deg) {
    return std::sin(angle_deg * DegreesToRadians);
}

long double CosDeg(long double angle_deg) {
    return std::cos(angle_deg * DegreesToRadians);
}

long double TanDeg(long double angle_deg) {
    return std::tan(angle_deg * DegreesToRadians);
}

long double SinHours(long double angle_hours) {
    return std::sin(angle_hours * HoursToRadians);
}

long double CosHours(long double angle_hours) {
    return std::cos(angle_hours * HoursToRadians);
}

long double ArcTan2Deg(long double y, long double x) {
    return std::atan2(y, x) * RadiansToDegrees;
}

// x reduced into [0, period) for period > 0, the quotient's floor taken as a 32-bit integer.
// Throws OrvalisError("Invalid floating point operation") when |x/period| reaches 2^31 or
// either argument is not a number.
long double WrapPeriod(long double x, long double period) {
    const long double quotient = x / period;
    return period * (quotient - FloorAsInt32(quotient));
}

// WrapPeriod with the period 360 (degrees) and 24 (hours).
long double Wrap360(long double x) {
    return WrapPeriod(x, DegreesPerTurn);
}

long double Wrap24(long double x) {
    return WrapPeriod(x, HoursPerDay);
}

// Vectors and coordinates: records built from their fields, the Euclidean length, a - b.

TCartesianCoordinates MakeCartesian(long double x, long double y, long double z) {
    return TCartesianCoordinates{x, y, z};
}

TSphericalCoordinates MakeSpherical(long double longitude, long double latitude,
                                    long double radius) {
    return TSphericalCoordinates{longitude, latitude, radius};
}

long double VectorLength(const TCartesianCoordinates& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Unit vector along v. Throws OrvalisError("Cannot normalize zero vector.") when |v| is 0.
TCartesianCoordinates NormalizeVector(const TCartesianCoordinates& v) {
    const long double length = VectorLength(v);
    if (length == 0)
        throw OrvalisError("Cannot normalize zero vector.");
    return TCartesianCoordinates{v.x / length, v.y / length, v.z / length};
}

TCartesianCoordinates SubtractVectors(const TCartesianCoordinates& a,
                                      const TCartesianCoordinates& b) {
    return TCartesianCoordinates{a.x - b.x, a.y - b.y, a.z - b.z};
}

// Angle between a and b in degrees, 0..180; a dot product beyond 1 by rounding (up to
// 1.00000001) clamps to 0 or 180. Throws on a zero vector (see NormalizeVector) and
// "Internal error: dot product = <value>" beyond that tolerance (or for NaN).
long double AngleBetweenVectors(const TCartesianCoordinates& a, const TCartesianCoordinates& b) {
    const TCartesianCoordinates u = NormalizeVector(a);
    const TCartesianCoordinates w = NormalizeVector(b);
    const long double c = u.x * w.x + u.y * w.y + u.z * w.z;
    if (std::fabs(c) <= 1)
        return std::acos(c) * RadiansToDegrees;
    if (std::fabs(c) <= DotProductTolerance)
        return c >= 0 ? 0 : 180;
    throw OrvalisError("Internal error: dot product = " + RoundTripText(c));
}

// Spherical form of (x, y, z): longitude 0..360 and latitude in degrees, radius in the
// unit of the input.
TSphericalCoordinates CartesianToSpherical(long double x, long double y, long double z) {
    TSphericalCoordinates result;
    result.radius = std::sqrt(x * x + y * y + z * z);
    result.longitude = ArcTan2Deg(y, x);
    if (result.longitude < 0)
        result.longitude += DegreesPerTurn;
    result.latitude = ArcTan2Deg(z, std::sqrt(x * x + y * y));
    return result;
}

// Time scale.

// The UT date-time of a local date-time, by the zone rules of TZ (or the machine's) for
// that date, to the millisecond. Local readings the zone skips or repeats use the offset
// in force before the change. Throws OrvalisError when the C library cannot convert.
TDateTime LocalTimeToUT(TDateTime local) {
    tzset();
    const long long local_ms = std::llround(static_cast<long double>(local) * MillisecondsPerDay) -
                               static_cast<long long>(UnixEpochDateTime) * MillisecondsPerDayInt;
    const std::time_t reading = static_cast<std::time_t>(FloorDiv(local_ms, 1000));
    const long long ut_ms = local_ms - 1000LL * UtcOffsetForLocalReading(reading);
    const long long days = FloorDiv(ut_ms, MillisecondsPerDayInt);
    const long long ms_of_day = ut_ms - days * MillisecondsPerDayInt;
    // The same date + time-of-day sum as EncodeDateTime.
    return static_cast<TDateTime>(days + static_cast<long long>(UnixEpochDateTime)) +
           static_cast<TDateTime>(ms_of_day) / static_cast<TDateTime>(MillisecondsPerDayInt);
}

TDateTime UTToLocalTime(TDateTime ut) {
    tzset();
    const long long ut_ms = std::llround(static_cast<long double>(ut) * MillisecondsPerDay) -
                            static_cast<long long>(UnixEpochDateTime) * MillisecondsPerDayInt;
    const std::time_t instant = static_cast<std::time_t>(FloorDiv(ut_ms, 1000));
    const long long local_ms = ut_ms + 1000LL * UtcOffsetAt(instant);
    const long long days = FloorDiv(local_ms, MillisecondsPerDayInt);
    const long long ms_of_day = local_ms - days * MillisecondsPerDayInt;
    return static_cast<TDateTime>(days + static_cast<long long>(UnixEpochDateTime)) +
           static_cast<TDateTime>(ms_of_day) / static_cast<TDateTime>(MillisecondsPerDayInt);
}

// Milliseconds of UT since 1970-01-01 00:00 UT for a local date-time (not rounded).
long double UnixMilliseconds(TDateTime local) {
    return (static_cast<long double>(LocalTimeToUT(local)) - UnixEpochDateTime) *
           MillisecondsPerDay;
}

// The day number `day` (1.0 at 2000-01-01 00:00 UT) of a UT date-time.
long double UTDayNumber(TDateTime ut) {
    const long double ms_2000 = (Day2000DateTime - UnixEpochDateTime) * MillisecondsPerDay;
    const long double ms = (static_cast<long double>(ut) - UnixEpochDateTime) * MillisecondsPerDay;
    return (ms - ms_2000) / MillisecondsPerDay + 1;
}

long double DayNumber(TDateTime local) {
    return UTDayNumber(LocalTimeToUT(local));
}

// Days and Julian centuries of 36525 days from J2000.0 (day 1.5) to the day number `day`.
long double DaysSinceJ2000(long double day) {
    return day - J2000DayNumber;
}

long double JulianCenturies(long double day) {
    return (day - J2000DayNumber) / DaysPerJulianCentury;
}

// Greenwich mean sidereal time in hours, 0..24, for the day number `day` (UT); low-precision
// linear form in the Julian centuries of 0h UT. Throws as WrapPeriod for absurd days.
long double GreenwichSiderealTime(long double day) {
    constexpr long double CenturyRateHours = 2400.0513L;
    constexpr long double AtJ2000Hours = 6.6974L;
    constexpr long double SiderealPerSolar = 1.0027379092558307885L;
    const long double day_at_0h = FloorAsInt32(day);
    const long double t0 = JulianCenturies(day_at_0h);
    const long double ut_hours = (day - day_at_0h) * HoursPerDay;
    return Wrap24(CenturyRateHours * t0 + AtJ2000Hours + SiderealPerSolar * ut_hours);
}

// Horizon.

// Altitude and azimuth (degrees) of an equatorial position (RA hours, declination degrees)
// for an observer (east longitude, latitude) at `day`. A refraction that is not >= 0 means
// -34 arc minutes; a non-zero one lifts |h| < 6 degrees linearly. Throws "Internal error:
// altitude would be a complex number!" when the altitude's sine exceeds 1.000001.
TAltAz EquatorialToHorizontal(const TSphericalCoordinates& equatorial,
                              const TSphericalCoordinates& location, long double day,
                              long double refraction_arcmin) {
    if (!(refraction_arcmin >= 0))
        refraction_arcmin = DefaultRefractionArcmin;
    const long double hour_angle = Wrap24(
        GreenwichSiderealTime(day) + location.longitude / DegreesPerHour - equatorial.longitude);
    const long double sin_lat = SinDeg(location.latitude), cos_lat = CosDeg(location.latitude);
    const long double sin_dec = SinDeg(equatorial.latitude), cos_dec = CosDeg(equatorial.latitude);
    const long double s = sin_lat * sin_dec + cos_lat * cos_dec * CosHours(hour_angle);
    TAltAz result;
    if (std::fabs(s) > 1) {
        if (std::fabs(s) > AltitudeSineTolerance)
            throw OrvalisError("Internal error: altitude would be a complex number!");
        result.altitude = s >= 0 ? 90 : -90;
        result.azimuth = 180;
        return result;
    }
    long double altitude = std::asin(s) * RadiansToDegrees;
    if (std::fabs(altitude) < HorizonLiftBandDeg && refraction_arcmin != 0)
        altitude -= (refraction_arcmin / 60) * (HorizonLiftBandDeg - std::fabs(altitude)) /
                    HorizonLiftBandDeg;
    result.altitude = altitude;
    result.azimuth =
        Wrap360(ArcTan2Deg(-cos_dec * SinHours(hour_angle),
                           cos_lat * sin_dec - sin_lat * cos_dec * CosHours(hour_angle)));
    return result;
}

// Angle splitting and text.

// Sign, whole degrees and minutes rounded (half to even) to 0.01, carrying 60' into a degree.
TDegMinSec SplitDegMin(long double angle_deg) {
    TDegMinSec result;
    result.Negative = angle_deg < 0;
    const long double a = std::fabs(angle_deg);
    result.Degrees = std::floor(a);
    result.Minutes = RoundEven((a - result.Degrees) * 60 * 100) / 100;
    if (result.Minutes >= 60) {
        result.Minutes -= 60;
        result.Degrees += 1;
    }
    return result;
}

// Sign, whole degrees, whole minutes and seconds rounded (half to even) to 0.1, with carries.
TDegMinSec SplitDegMinSec(long double angle_deg) {
    TDegMinSec result;
    result.Negative = angle_deg < 0;
    const long double a = std::fabs(angle_deg);
    result.Degrees = std::floor(a);
    const long double minutes = (a - result.Degrees) * 60;
    result.Minutes = std::floor(minutes);
    result.Seconds = RoundEven((minutes - result.Minutes) * 60 * 10) / 10;
    if (result.Seconds == 60) {
        result.Seconds = 0;
        result.Minutes += 1;
        if (result.Minutes == 60) {
            result.Minutes = 0;
            result.Degrees += 1;
        }
    }
    return result;
}

namespace {

FormatArg WholePart(long double part) {
    return static_cast<long long>(part);
}

std::string SignText(const TDegMinSec& split) {
    return split.Negative ? "-" : "";
}

// Mode 2: degrees and minutes only when present, then the seconds.
std::string CompactArcText(long double angle_deg) {
    const TDegMinSec split = SplitDegMinSec(angle_deg);
    std::string text = SignText(split);
    if (split.Degrees > 0)
        text += Format("%.d° ", {WholePart(split.Degrees)});
    if (split.Minutes > 0)
        text += Format("%.2d' ", {WholePart(split.Minutes)});
    return text + Format("%.2f\"", {split.Seconds});
}

} // namespace

// The angle as text: mode 0 d° mm' s.s", 1 d° mm.mm', 2 compact arc (see CompactArcText),
// 3 decimal degrees to 5 places; the user's decimal separator. Throws OrvalisError
// ("Declination(): Unknown angle mode.") for any other mode.
std::string Declination(int mode, long double angle_deg) {
    switch (mode) {
    case 0: {
        const TDegMinSec split = SplitDegMinSec(angle_deg);
        return SignText(split) +
               Format("%.d° %.2d' %.1f\"",
                      {WholePart(split.Degrees), WholePart(split.Minutes), split.Seconds});
    }
    case 1: {
        const TDegMinSec split = SplitDegMin(angle_deg);
        return SignText(split) + Format("%.d° %.2f'", {WholePart(split.Degrees), split.Minutes});
    }
    case 2:
        return CompactArcText(angle_deg);
    case 3:
        return Format("%.5f°", {angle_deg});
    default:
        throw OrvalisError("Declination(): Unknown angle mode.");
    }
}

// Helpers of the orbital model.

// Eccentric anomaly E in degrees from the mean anomaly M (degrees) and eccentricity e < 1,
// by Newton's method on E - e sin E = M until two steps differ by less than 1e-8 degree.
// A NaN (from a NaN argument or e >= 1) is returned instead of iterating forever.
long double EccentricAnomaly(long double mean_anomaly_deg, long double eccentricity) {
    constexpr long double ToleranceDeg = 1e-8L;
    const long double m = mean_anomaly_deg, e = eccentricity;
    long double e0 = m + RadiansToDegrees * e * SinDeg(m) * (1 + e * CosDeg(m));
    for (;;) {
        const long double e1 =
            e0 - (e0 - RadiansToDegrees * e * SinDeg(e0) - m) / (1 - e * CosDeg(e0));
        if (std::fabs(e1 - e0) < ToleranceDeg || std::isnan(e1))
            return e1;
        e0 = e1;
    }
}

// The Earth seen from the Sun in the ecliptic of date, AU, at day number `day` (UT): the
// Sun's mean longitude, anomaly and equation of the centre (low-precision solar theory
// after Meeus, Astronomical Algorithms, solar coordinates), radius from the orbit's eccentricity.
TCartesianCoordinates EarthHeliocentricCoordinates(long double day) {
    const long double t = JulianCenturies(day);
    const long double mean_longitude = 36000.76983L * t + 280.46645L + 0.0003032L * t * t;
    const long double anomaly =
        35999.0503L * t + 357.5291L - 0.0001559L * t * t - 0.00000048L * t * t * t;
    const long double centre = (1.9146L - 0.004817L * t - 0.000014L * t * t) * SinDeg(anomaly) +
                               (0.01993L - 0.000101L * t) * SinDeg(2 * anomaly) +
                               0.00029L * SinDeg(3 * anomaly);
    const long double true_longitude = mean_longitude + centre;
    const long double eccentricity = 0.016708617L - (0.0000001236L * t + 0.000042037L) * t;
    const long double radius = 1.000001018L * (1 - eccentricity * eccentricity) /
                               (1 + eccentricity * CosDeg(anomaly + centre));
    return MakeCartesian(-radius * CosDeg(true_longitude), -radius * SinDeg(true_longitude), 0);
}

// The Sun seen from the Earth, AU: the Earth's heliocentric position reversed.
TCartesianCoordinates SunGeocentricCoordinates(long double day) {
    return SubtractVectors(MakeCartesian(0, 0, 0), EarthHeliocentricCoordinates(day));
}

// The Sun's mean longitude in degrees, not reduced: its mean anomaly plus the Earth's
// perihelion longitude, each linear in `day`.
long double SunMeanLongitude(long double day) {
    return (356.047L + 0.9856002585L * day) + (282.9404L + 4.70935e-5L * day);
}

// The observer's geocentric latitude in degrees from the geographic one (degrees).
long double GeocentricLatitude(long double latitude_deg) {
    return latitude_deg - 0.1924L * SinDeg(2 * latitude_deg);
}

// The observer's distance from the Earth's centre in equatorial radii, from the latitude.
long double GeocentricRadius(long double latitude_deg) {
    return 0.99833L + 0.00167L * CosDeg(2 * latitude_deg);
}

// Jupiter's mean anomaly in degrees (not reduced) at `day`, for the perturbation terms.
long double JupiterMeanAnomaly(long double day) {
    return JupiterMeanAnomalyAtDay0 + JupiterMeanMotion * day;
}

// Saturn's mean anomaly in degrees (not reduced) at `day`, for the perturbation terms.
long double SaturnMeanAnomaly(long double day) {
    return SaturnMeanAnomalyAtDay0 + SaturnMeanMotion * day;
}
