/*
 * Checks the angle toolkit that the astronomy code rests on: trigonometry in degrees and hours,
 * reduction to one period, vector and spherical conversions, the equatorial to horizontal
 * transform, and the splitting and printing of angles. Most tests are tables of inputs with
 * results known from geometry, and many rows sit where rounding would push a value outside its
 * domain or range. Right ascension and sidereal time are in hours while the other angles are in
 * degrees, so conversions by 15 appear wherever the two meet. Failures are expected as
 * OrvalisError with a fixed message.
 */
#include "astro/AstroAngleUnit.h"
#include "TestSupport.h"
#include "astro/OrvalisError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr long double Tight = 1e-15L; // a few units in the last place of an 80-bit result

// The arctangent takes y first, then x, and returns a signed angle: (1, -1) is 135 and (-1, -1) is
// -135. On the negative x axis it gives +180.
TEST(Trigonometry, WorksInDegreesAndHours) {
    const struct {
        const char* name;
        long double actual, expected;
    } cases[] = {
        {"SinDeg(30)", SinDeg(30), 0.5L},
        {"CosDeg(60)", CosDeg(60), 0.5L},
        {"TanDeg(45)", TanDeg(45), 1.0L},
        {"SinDeg(-90)", SinDeg(-90), -1.0L},
        {"SinHours(6)", SinHours(6), 1.0L},
        {"CosHours(12)", CosHours(12), -1.0L},
        {"CosHours(4)", CosHours(4), 0.5L},
        {"ArcTan2Deg(1,-1)", ArcTan2Deg(1, -1), 135.0L},
        {"ArcTan2Deg(-1,-1)", ArcTan2Deg(-1, -1), -135.0L},
        {"ArcTan2Deg(0,-1)", ArcTan2Deg(0, -1), 180.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.actual, c.expected, Tight);
    }
}

// The result is the fraction of x / period above its floor, times the period, so negative input
// lands in the positive range. For -0.5 with period 24 the quotient is -0.0208, its floor is -1,
// the fraction is 0.9792 and the result is 23.5. An exact multiple such as 720 or -48 gives 0, not
// the period.
TEST(WrapPeriod, ReducesIntoOnePeriod) {
    const struct {
        long double x, period, expected;
    } cases[] = {
        {370, 360, 10}, {-10, 360, 350},    {720, 360, 0}, {0, 360, 0},
        {25, 24, 1},    {-0.5L, 24, 23.5L}, {-48, 24, 0},  {1e9L, 360, 280},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<double>(c.x) << " mod " << static_cast<double>(c.period));
        EXPECT_NEAR(WrapPeriod(c.x, c.period), c.expected, 1e-9L);
    }
    EXPECT_EQ(Wrap360(-90), 270);
    // As written the formula gives the period itself for a tiny negative x: the quotient's
    // fraction 1 - 1e-33 rounds to 1.
    EXPECT_EQ(Wrap360(-1e-30L), 360);
    EXPECT_EQ(Wrap24(-1), 23);
}

// The first two inputs give quotients of 2147483648 and -2147483649, one step beyond each end of
// the signed 32-bit range. NaN and infinity have no integer floor at all.
TEST(WrapPeriod, FailsWhenTheQuotientLeavesThe32BitRange) {
    // The floor goes through a signed 32-bit integer; past it the conversion is invalid.
    const long double cases[] = {360.0L * 2147483648.0L, -360.0L * 2147483649.0L,
                                 std::numeric_limits<long double>::quiet_NaN(),
                                 std::numeric_limits<long double>::infinity()};
    for (long double x : cases) {
        SCOPED_TRACE(static_cast<double>(x));
        // Only OrvalisError is caught here. A call that returns normally reaches ADD_FAILURE, and
        // an exception of an unrelated type escapes and fails the test as well.
        try {
            Wrap360(x);
            ADD_FAILURE() << "no exception";
        } catch (const OrvalisError& error) {
            EXPECT_STREQ(error.what(), "Invalid floating point operation");
        }
    }
    // The tolerance is looser than above because the 31 integer bits of the quotient leave only
    // about 33 bits of an 80-bit value's mantissa for the fraction. One such step is 1.2e-10 of a
    // turn, or about 4e-8 deg.
    EXPECT_NEAR(Wrap360(360.0L * 2147483647.0L + 1), 1, 1e-6L); // the last quotient that fits
}

// The arctangent of (0, -1, 0) is -90, which must come out as 270. A point on the z axis has no
// defined longitude and gets 0. The zero vector yields all zeros here, whereas normalising it is
// an error.
TEST(CartesianToSpherical, GivesLongitude0To360) {
    const struct {
        long double x, y, z, longitude, latitude, radius;
    } cases[] = {
        {0, -1, 0, 270, 0, 1}, {1, 0, 1, 0, 45, std::sqrt(2.0L)},
        {-1, 0, 0, 180, 0, 1}, {0, 0, -2, 0, -90, 2},
        {0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<double>(c.x) << ", " << static_cast<double>(c.y) << ", "
                     << static_cast<double>(c.z));
        const TSphericalCoordinates s = CartesianToSpherical(c.x, c.y, c.z);
        EXPECT_NEAR(s.longitude, c.longitude, 1e-13L);
        EXPECT_NEAR(s.latitude, c.latitude, 1e-13L);
        EXPECT_NEAR(s.radius, c.radius, Tight);
    }
}

// Rounding can lift the dot product of two unit vectors just above 1 or below -1, where the
// arccosine is NaN. The rows with (0.1, 0.3, 0.3) need that small excess to be clamped and not
// reported as an error.
TEST(AngleBetweenVectors, CoversParallelOppositeAndRoundingPastOne) {
    const struct {
        TCartesianCoordinates a, b;
        long double expected;
    } cases[] = {
        {{1, 2, 3}, {2, 4, 6}, 0},
        {{1, 2, 3}, {-3, -6, -9}, 180},
        {{1, 0, 0}, {0, 5, 0}, 90},
        {{1, 1, 0}, {1, 0, 0}, 45},
        // (0.1, 0.3, 0.3) normalised has a dot product with itself of 1 + 2^-63.
        {{0.1L, 0.3L, 0.3L}, {0.1L, 0.3L, 0.3L}, 0},
        {{0.1L, 0.3L, 0.3L}, {-0.1L, -0.3L, -0.3L}, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "expected " << static_cast<double>(c.expected));
        // The arccosine is very steep near 1: an error of 2^-63 in the dot product already becomes
        // about 2.7e-8 deg. A tolerance as tight as the one for lengths could not hold here.
        EXPECT_NEAR(AngleBetweenVectors(c.a, c.b), c.expected, 1e-7L);
    }
    EXPECT_NEAR(VectorLength(NormalizeVector({3, 4, 12})), 1, Tight);
}

TEST(AngleBetweenVectors, ReportsAZeroVectorAndAnImpossibleDotProduct) {
    try {
        AngleBetweenVectors({1, 0, 0}, {0, 0, 0});
        ADD_FAILURE() << "no exception";
    } catch (const OrvalisError& error) {
        EXPECT_STREQ(error.what(), "Cannot normalize zero vector.");
    }
    const long double infinity = std::numeric_limits<long double>::infinity();
    try {
        // Infinity divided by an infinite length is NaN, which is not zero and so passes the
        // zero-vector check. It must then be caught at the dot product and not clamped like a
        // small rounding excess.
        AngleBetweenVectors({infinity, 0, 0}, {1, 0, 0}); // normalises to NaN
        ADD_FAILURE() << "no exception";
    } catch (const OrvalisError& error) {
        // Tests that the message starts with this text. The printed number that follows is left
        // out of the comparison.
        EXPECT_EQ(std::string(error.what()).rfind("Internal error: dot product = ", 0), 0u)
            << error.what();
    }
}

// An equatorial position at hour angle `hour_angle` for the observer at `location`.
TSphericalCoordinates AtHourAngle(long double hour_angle, long double declination,
                                  const TSphericalCoordinates& location, long double day) {
    // Hour angle is local sidereal time minus right ascension, solved here for the right
    // ascension. East longitude is divided by 15 to turn degrees into hours. The result is not
    // reduced to 0..24, so it may be negative or above 24, which the periodic trigonometry
    // tolerates.
    const long double ra = GreenwichSiderealTime(day) + location.longitude / 15 - hour_angle;
    return MakeSpherical(ra, declination, 1);
}

// The lift is 34 arc minutes at the horizon and fades linearly to nothing at 6 deg above or below
// it, so an altitude of 3 or -3 gains half of it. A negative or NaN refraction argument selects
// this default, and 0 switches the correction off.
TEST(EquatorialToHorizontal, LiftsTheHorizonBandOnly) {
    // On the meridian south of the zenith the geometric altitude is 90 - (latitude - dec).
    const TSphericalCoordinates observer = MakeSpherical(10, 40, 0);
    const long double day = 5539.3L, lift = 34.0L / 60;
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const struct {
        long double refraction, geometric, expected;
    } cases[] = {
        {-1, 0, lift},  {-1, 3, 3 + 0.5L * lift},
        {-1, 10, 10},   {-1, -3, -3 + 0.5L * lift},
        {-1, -10, -10}, {-0.1L, 5.9L, 5.9L + lift * 0.1L / 6},
        {nan, 0, lift}, {0, 0, 0},
        {0, 3, 3},      {0, -3, -3},
        {30, 0, -0.5L}, {30, 4.5L, 4.5L - 0.5L / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "refraction " << static_cast<double>(c.refraction)
                                        << ", geometric " << static_cast<double>(c.geometric));
        // With the observer at latitude 40 the meridian altitude is 50 plus the declination, so a
        // declination of geometric - 50 produces the wanted altitude. For 5.9 that is -44.1. Each
        // of these points lies due south, hence the constant azimuth of 180.
        const TAltAz h = EquatorialToHorizontal(AtHourAngle(0, c.geometric - 50, observer, day),
                                                observer, day, c.refraction);
        EXPECT_NEAR(h.altitude, c.expected, 1e-12L);
        EXPECT_NEAR(h.azimuth, 180, 1e-9L);
    }
}

// A negative hour angle is east of the meridian. At latitude 45, declinations 30 and 60 both
// culminate at 75 deg but on opposite sides of the zenith, so only the azimuth tells them apart.
// Twelve hours later the star at 60 stands 30 deg below the pole, at altitude 15.
TEST(EquatorialToHorizontal, CountsAzimuthFromNorthThroughEast) {
    const TSphericalCoordinates observer = MakeSpherical(-70, 45, 0);
    const long double day = 7000.6L;
    const struct {
        const char* name;
        long double hour_angle, declination, altitude, azimuth;
    } cases[] = {
        {"rising due east", -6, 0, 0, 90},  {"setting due west", 6, 0, 0, 270},
        {"south meridian", 0, 30, 75, 180}, {"north meridian", 0, 60, 75, 0},
        {"below the pole", 12, 60, 15, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TAltAz h = EquatorialToHorizontal(
            AtHourAngle(c.hour_angle, c.declination, observer, day), observer, day, 0);
        EXPECT_NEAR(h.altitude, c.altitude, 1e-9L);
        // North may come out as a value near 0 or near 360. The remainder folds the difference
        // into -180..180, so both count as the same direction.
        EXPECT_NEAR(std::remainder(h.azimuth - c.azimuth, 360.0L), 0, 1e-9L) << h.azimuth;
        EXPECT_TRUE(h.azimuth >= 0 && h.azimuth <= 360) << h.azimuth; // see WrapPeriod
    }
}

// Without a clamp the arcsine of a value above 1 would be NaN. The default refraction is
// requested, but the zenith lies far outside the horizon band, so the altitude must be exactly 90.
TEST(EquatorialToHorizontal, ClampsASineThatRoundsPastOne) {
    // At latitude = declination = 0.0874 on the meridian, sin^2 + cos^2 rounds to 1 + 2^-63.
    const TSphericalCoordinates observer = MakeSpherical(0, 0.0874L, 0);
    const long double day = 5539;
    const TAltAz h =
        EquatorialToHorizontal(AtHourAngle(0, 0.0874L, observer, day), observer, day, -1);
    EXPECT_EQ(h.altitude, 90);
    EXPECT_EQ(h.azimuth, 180);
}

TEST(SplitAngles, RoundHalfToEvenAndCarry) {
    const struct {
        const char* name;
        TDegMinSec actual;
        // The sign is kept apart from the numbers because an angle such as -0.5334 has 0 degrees,
        // which could not carry it. Negative zero counts as positive.
        bool negative;
        long double degrees, minutes, seconds;
    } cases[] = {
        {"SplitDegMinSec(29.99999)", SplitDegMinSec(29.99999L), false, 30, 0, 0},
        {"SplitDegMinSec(12.5)", SplitDegMinSec(12.5L), false, 12, 30, 0},
        {"SplitDegMinSec(-0.5334)", SplitDegMinSec(-0.5334L), true, 0, 32, 0.2L},
        {"SplitDegMinSec(13/14400): 3.25\" ties to 3.2", SplitDegMinSec(13.0L / 14400), false, 0, 0,
         3.2L},
        {"SplitDegMinSec(27/14400): 6.75\" ties to 6.8", SplitDegMinSec(27.0L / 14400), false, 0, 0,
         6.8L},
        {"SplitDegMin(10.99999)", SplitDegMin(10.99999L), false, 11, 0, 0},
        {"SplitDegMin(10.9999)", SplitDegMin(10.9999L), false, 10, 59.99L, 0},
        {"SplitDegMin(-10.5)", SplitDegMin(-10.5L), true, 10, 30, 0},
        {"SplitDegMin(1/480): 0.125' ties to 0.12", SplitDegMin(1.0L / 480), false, 0, 0.12L, 0},
        {"SplitDegMin(-0.0)", SplitDegMin(-0.0L), false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual.Negative, c.negative);
        EXPECT_EQ(c.actual.Degrees, c.degrees);
        EXPECT_NEAR(c.actual.Minutes, c.minutes, 1e-12L);
        EXPECT_NEAR(c.actual.Seconds, c.seconds, 1e-12L);
    }
}

// Mode 2 leaves out degrees or minutes that are zero and puts the sign on the first unit printed,
// so -0.5 becomes -30' and 2.0 shows no minutes. Its seconds are rounded to tenths before being
// printed with two decimals: 0.5334 deg is 32' 0.24" and appears as 0.20. Modes 0 and 2 pad
// minutes to two digits, mode 1 does not.
TEST(Declination, RendersTheFourModes) {
    const struct {
        int mode;
        long double angle;
        const char* expected;
    } cases[] = {
        {0, 12.5L, "12° 30' 0.0\""}, {0, -0.5L, "-0° 30' 0.0\""},  {0, 29.99999L, "30° 00' 0.0\""},
        {1, -10.5L, "-10° 30.00'"},  {1, 10.5L, "10° 30.00'"},     {1, 10.99999L, "11° 0.00'"},
        {1, 0.0L, "0° 0.00'"},       {2, 0.5334L, "32' 0.20\""},   {2, 0.0089L, "32.00\""},
        {2, 1.5L, "1° 30' 0.00\""},  {2, 2.0L, "2° 0.00\""},       {2, 0.1L, "06' 0.00\""},
        {2, -0.5L, "-30' 0.00\""},   {2, 0.012388889L, "44.60\""}, {3, -12.3456789L, "-12.34568°"},
        {3, 0.0L, "0.00000°"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << ", " << static_cast<double>(c.angle));
        EXPECT_EQ(Declination(c.mode, c.angle), c.expected);
    }
}

TEST(Declination, UsesTheUsersSeparatorAndRejectsUnknownModes) {
    {
        // The inner block ends the guard's life before the mode checks, so the comma applies to
        // these two calls only.
        SeparatorGuard comma(",");
        EXPECT_EQ(Declination(1, -10.5L), "-10° 30,00'");
        EXPECT_EQ(Declination(3, 1.25L), "1,25000°");
    }
    // The values -1 and 4 are the nearest neighbours of the valid range 0 to 3, so an off-by-one
    // in the range check would be noticed.
    for (int mode : {-1, 4, 7}) {
        SCOPED_TRACE(mode);
        try {
            Declination(mode, 1);
            ADD_FAILURE() << "no exception";
        } catch (const OrvalisError& error) {
            EXPECT_STREQ(error.what(), "Declination(): Unknown angle mode.");
        }
    }
}

} // namespace
