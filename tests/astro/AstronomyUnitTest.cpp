/*
 * Checks the orbit model from Kepler's equation up to topocentric and horizontal positions. Some
 * tests compare with worked textbook examples and almanac values. Others compare two routes
 * through the code that must agree, often to the last bit. Small subclasses override a virtual
 * step, such as the perturbation or the mean anomaly, to show how the remaining steps depend on
 * it. Heliocentric vectors become geocentric ones, then equatorial coordinates with parallax, then
 * altitude and azimuth, and the tests follow roughly that order.
 */
#include "astro/AstronomyUnit.h"
#include "BodyFixtures.h"
#include "TestSupport.h"
#include "astro/OrvalisError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr long double Arcsecond = 1.0L / 3600;

TEST(EccentricAnomaly, SolvesKeplersEquation) {
    // Meeus, Astronomical Algorithms (2nd ed.), example 30.a: e = 0.1, M = 5 deg gives E = 5.554589
    // deg.
    EXPECT_NEAR(EccentricAnomaly(5, 0.1L), 5.554589L, 1e-6L);
    // Mean anomalies outside 0..360 are included because the solution must stay on the same turn
    // as its input: 3600.5 must not come back reduced to 0.5. The eccentricity of 0.9 makes the
    // iteration work harder than any planet does.
    const struct {
        long double mean_anomaly, eccentricity;
    } cases[] = {{0, 0.2}, {45, 0}, {400, 0}, {-30, 0.0167L}, {170, 0.2056L}, {3600.5L, 0.9L}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "M " << static_cast<double>(c.mean_anomaly) << ", e "
                                        << static_cast<double>(c.eccentricity));
        const long double e = EccentricAnomaly(c.mean_anomaly, c.eccentricity);
        // Puts the result back into Kepler's equation, E - e sin E = M. The factor is the number
        // of degrees in a radian, needed because E and M are in degrees.
        EXPECT_NEAR(e - 57.295779513082320877L * c.eccentricity * SinDeg(e), c.mean_anomaly, 1e-9L);
        // With a circular orbit, or exactly at perihelion, the correction term is zero, so the
        // start value is already the solution and must come back unchanged.
        if (c.eccentricity == 0 || c.mean_anomaly == 0) {
            EXPECT_EQ(e, c.mean_anomaly);
        }
    }
}

// NaN compares unequal to everything, itself included, so the results are tested with isnan. A
// convergence loop that waited for a NaN step to become small would never end.
TEST(EccentricAnomaly, ReturnsNaNInsteadOfIteratingForever) {
    EXPECT_TRUE(std::isnan(EccentricAnomaly(std::nanl(""), 0.1L)));
    EXPECT_TRUE(std::isnan(EccentricAnomaly(0, 1))); // the first step divides 0 by 0
}

TEST(EarthOrbit, MatchesMeeusSolarExample) {
    // Meeus, Astronomical Algorithms (2nd ed.), example 25.a, 1992-10-13 0h (JD 2448908.5): true
    // longitude 199.90988 deg, R = 0.99766 AU; apparent RA 13h13m31.4s, dec -7 47' 06".
    // Tolerances cover the model's rounder constants and the aberration/nutation it omits.
    const long double day = 2448908.5L - 2451543.5L;
    // The day works out as -2635, so this also covers dates before the epoch.
    const TCartesianCoordinates sun = SunGeocentricCoordinates(day);
    const TSphericalCoordinates ecliptic = CartesianToSpherical(sun.x, sun.y, sun.z);
    EXPECT_NEAR(ecliptic.longitude, 199.90988L, 2e-4L);
    EXPECT_NEAR(ecliptic.radius, 0.99766L, 1e-5L);
    // Exact, because the model keeps Earth's orbit in the ecliptic plane and so gives the Sun no
    // latitude at all.
    EXPECT_EQ(sun.z, 0);
    const TSphericalCoordinates equatorial =
        TSun().EquatorialCoordinates(day, MakeSpherical(0, 0, 0));
    // Right ascension is in hours, so the tolerance of 20 arc seconds is divided by 15. It also
    // has to absorb the parallax for the observer at (0, 0), which can reach 8.8 arc seconds at 1
    // AU, since the textbook position is geocentric.
    EXPECT_NEAR(equatorial.longitude, 13 + 13 / 60.0L + 31.4L / 3600, 20 * Arcsecond / 15);
    EXPECT_NEAR(equatorial.latitude, -(7 + 47 / 60.0L + 6 / 3600.0L), 20 * Arcsecond);
}

TEST(EarthOrbit, SunDistanceThroughTheYear) {
    // Perihelion 2015-01-04 at 0.98328 AU, aphelion 2015-07-06 at 1.01668 AU (published
    // almanac values); tolerance 2e-4 AU and 2 days for this low-precision theory.
    const TSun sun;
    // The start values lie outside the range of Earth's distance from the Sun, so the first sample
    // replaces both. A quarter of a day is exact in binary, so the loop gathers no rounding drift.
    long double nearest = 10, farthest = 0, nearest_day = 0, farthest_day = 0;
    for (long double day = UtDay(2015, 1, 1); day < UtDay(2016, 1, 1); day += 0.25L) {
        const long double r = sun.DistanceFromEarth(day);
        EXPECT_EQ(r, VectorLength(EarthHeliocentricCoordinates(day)));
        if (r < nearest)
            nearest = r, nearest_day = day;
        if (r > farthest)
            farthest = r, farthest_day = day;
    }
    EXPECT_NEAR(nearest, 0.98328L, 2e-4L);
    EXPECT_NEAR(nearest_day, UtDay(2015, 1, 4), 2);
    EXPECT_NEAR(farthest, 1.01668L, 2e-4L);
    EXPECT_NEAR(farthest_day, UtDay(2015, 7, 6), 2);
    EXPECT_NEAR(sun.DistanceFromEarth(1.5L), 0.9833L, 1e-4L); // J2000, near perihelion
}

// With the default tolerance of 0 this demands equal components, and a NaN component fails.
void ExpectSameVector(const TCartesianCoordinates& a, const TCartesianCoordinates& b,
                      long double tolerance = 0) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The Sun's class and a planet whose elements are all zero reach the same position by different
// code. Exact equality shows that the Sun's shortcuts do not change the results of the general
// path.
TEST(Sun, StandsAtTheOriginAndComputesLikeTheBase) {
    const TSun sun;
    const TPlanets empty; // all elements 0: its heliocentric position is the origin as well
    const TSphericalCoordinates seoul = MakeSpherical(127.031863L, 37.51523L, 0);
    for (long double day : {-3000.25L, 1.5L, 5539.0L, 9000.7L}) {
        SCOPED_TRACE(static_cast<double>(day));
        ExpectSameVector(sun.EclipticCartesianCoordinates(day), {0, 0, 0});
        ExpectSameVector(empty.EclipticCartesianCoordinates(day), {0, 0, 0});
        const TSphericalCoordinates angular = sun.EclipticAngularCoordinates(day);
        EXPECT_EQ(angular.longitude + angular.latitude + angular.radius, 0);
        EXPECT_EQ(sun.DistanceFromSun(day), 0);
        EXPECT_EQ(empty.DistanceFromSun(day), 0);
        ExpectSameVector(sun.GeocentricCoordinates(day), SunGeocentricCoordinates(day));
        ExpectSameVector(empty.GeocentricCoordinates(day), SunGeocentricCoordinates(day));
        EXPECT_EQ(empty.DistanceFromEarth(day), sun.DistanceFromEarth(day));
        const TSphericalCoordinates eq = sun.EquatorialCoordinates(day, seoul);
        const TSphericalCoordinates base_eq = empty.EquatorialCoordinates(day, seoul);
        EXPECT_EQ(eq.longitude, base_eq.longitude);
        EXPECT_EQ(eq.latitude, base_eq.latitude);
        EXPECT_EQ(sun.HorizontalCoordinates(day, seoul).altitude,
                  empty.HorizontalCoordinates(day, seoul).altitude);
        EXPECT_EQ(sun.AngleWithSunInDegrees(day), 0);
        // The usual 5 log10(r R) would take the logarithm of 0, because the Sun's distance from
        // itself is 0. Only the distance from Earth enters here.
        EXPECT_EQ(sun.VisualMagnitude(day), 5 * std::log10(sun.DistanceFromEarth(day)) - 26.73L);
    }
    EXPECT_EQ(sun.Name(), "Sun");
    EXPECT_EQ(empty.Name(), "");
}

// The angle at the body between Sun and Earth needs a direction from the body to the Sun, and here
// that vector has zero length. The error must name the Sun and not surface as a failed
// normalisation.
TEST(Sun, HasNoPhaseAngle) {
    try {
        TSun().SunEarthPhaseAngle(5539);
        ADD_FAILURE() << "no exception";
    } catch (const OrvalisError& error) {
        EXPECT_STREQ(error.what(), "Cannot calculate SunEarthPhaseAngle of the Sun");
    }
}

// Parallax is at most 8.794 arc seconds divided by the distance in AU, so it falls to 1 arc second
// at 8.794 AU. The rows at 8.79 and 8.80 bracket that limit.
TEST(Parallax, AppliesWithinAbout8_794AUOnly) {
    // At day 1.5 (T = 0) the obliquity is 23.4392911 deg, so a vector along the ecliptic y
    // axis lies at RA 6h, dec 23.4392911 before any parallax.
    const TSphericalCoordinates observer = MakeSpherical(-70, -30, 0);
    const struct {
        long double distance;
        bool corrected;
    } cases[] = {{0.5L, true}, {1, true}, {8.79L, true}, {8.80L, false}, {30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.distance));
        const FixedGeocentric<TPlanets> body({0, c.distance, 0});
        const TSphericalCoordinates eq = body.EquatorialCoordinates(1.5L, observer);
        // The distance on the sky between the corrected and the geocentric position. The
        // difference in right ascension goes from hours to degrees by 15 and is then shortened by
        // the cosine of the declination.
        const long double shift =
            std::hypot((eq.longitude - 6) * 15 * CosDeg(23.4392911L), eq.latitude - 23.4392911L);
        EXPECT_NEAR(eq.radius, c.distance, 1e-15L * c.distance);
        // The lower bound proves that a correction was made, the upper one that it is no larger
        // than geometry allows. At 8.79 AU that is about 1.001 arc seconds. The radius stays
        // geocentric in either case.
        if (c.corrected) {
            EXPECT_GT(shift, 0.01L * Arcsecond);
            EXPECT_LT(shift, 8.80L * Arcsecond / c.distance); // horizontal parallax 8.794"/AU
        } else {
            EXPECT_NEAR(eq.longitude, 6, 1e-15L);
            EXPECT_NEAR(eq.latitude, 23.4392911L, 1e-14L);
        }
    }
}

TEST(Parallax, LatitudeZeroTakesTheLimitOfTheGeneralFormula) {
    // At latitude 0 the auxiliary angle is 0 and the special declination formula applies;
    // a hair north of the equator the general one does: the two must agree.
    const FixedGeocentric<TPlanets> body({0.3L, 0.8L, 0.1L});
    // These are fractions of a day, not hours: 0.55 is 13.2 hours later. They turn the observer to
    // different hour angles, which changes the direction of the shift.
    for (long double hour : {0.0L, 0.3L, 0.55L}) {
        SCOPED_TRACE(static_cast<double>(hour));
        const long double day = 5539 + hour;
        const TSphericalCoordinates equator =
            body.EquatorialCoordinates(day, MakeSpherical(20, 0, 0));
        const TSphericalCoordinates nearby =
            body.EquatorialCoordinates(day, MakeSpherical(20, 1e-4L, 0));
        const TSphericalCoordinates far =
            FixedGeocentric<TPlanets>({3, 8, 1}).EquatorialCoordinates(
                day, MakeSpherical(20, 0, 0)); // 8.6 AU: no parallax, same direction
        // The body is 0.86 AU away, so its parallax is at most about 10.2 arc seconds. Moving the
        // observer by 1e-4 deg changes that by about 5e-9 deg, which is inside the tolerance.
        EXPECT_NEAR(equator.latitude, nearby.latitude, 1e-8L);
        EXPECT_NEAR(equator.longitude, nearby.longitude, 1e-9L);
        EXPECT_GT(std::fabs(equator.latitude - far.latitude), 0.1L * Arcsecond);
    }
}

TEST(HorizontalCoordinates, LiftsALowBodyBy34ArcminutesFading) {
    // The Sun at Seoul just before sunrise, 2015-02-28 22:00 UT: geometric altitude near -1.8.
    const TSun sun;
    const TSphericalCoordinates seoul = MakeSpherical(127.031863L, 37.51523L, 0);
    const long double day = UtDay(2015, 2, 28, 22);
    const TSphericalCoordinates eq = sun.EquatorialCoordinates(day, seoul);
    // Refraction 0 gives the bare altitude as the baseline. The body's own method applies the
    // default lift, so the difference between the two is the lift alone.
    const TAltAz geometric = EquatorialToHorizontal(eq, seoul, day, 0);
    const TAltAz lifted = sun.HorizontalCoordinates(day, seoul);
    // The expected formula holds only inside the 6 deg band, so the test stops here if the Sun is
    // outside it. At -1.8 deg the lift is 34' x 4.2 / 6, or about 0.40 deg.
    ASSERT_LT(std::fabs(geometric.altitude), 6);
    EXPECT_NEAR(lifted.altitude - geometric.altitude,
                34.0L / 60 * (6 - std::fabs(geometric.altitude)) / 6, 1e-12L);
    EXPECT_EQ(lifted.azimuth, geometric.azimuth);
}

// Callers get raw angles that may lie far outside 0..360. Mercury's mean anomaly at day 10000 is
// about 41092 deg, its node at day 1e7 is 372.9, and its perihelion at day -1e7 is -72.3.
TEST(Elements, AreLinearAndNotReduced) {
    const TMercury mercury;
    EXPECT_NEAR(mercury.MeanAnomaly(10000), 168.6562L + 40923.344368L, 1e-9L);
    EXPECT_NEAR(mercury.NodeLongitude(1e7L), 48.3313L + 324.587L, 1e-9L);
    EXPECT_NEAR(mercury.Perihelion(-1e7L), 29.1241L - 101.444L, 1e-9L);
    EXPECT_EQ(TJupiter().MeanAnomaly(123), JupiterMeanAnomaly(123));
    EXPECT_EQ(TSaturn().MeanAnomaly(123), SaturnMeanAnomaly(123));
}

// Replaces the perturbation step with the identity. Everything else is inherited, so this gives
// the pure Kepler position of the same body.
template <class Body> class Unperturbed : public Body {
public:
    TCartesianCoordinates Perturb(long double xh, long double yh, long double zh,
                                  long double) const override {
        return MakeCartesian(xh, yh, zh);
    }
};

template <class Body>
void ExpectPerturbationKeepsRadius(long double max_longitude_deg, long double max_latitude_deg) {
    const Body body;
    const Unperturbed<Body> plain;
    // The odd step of 97.3 days samples about 110 years in 412 points without falling into step
    // with the calendar or an orbit.
    for (long double day = -20000; day <= 20000; day += 97.3L) {
        SCOPED_TRACE(static_cast<double>(day));
        const TCartesianCoordinates before = plain.EclipticCartesianCoordinates(day);
        const TCartesianCoordinates after = body.EclipticCartesianCoordinates(day);
        // Shows that the body's position is its Kepler position passed once through Perturb, with
        // nothing added afterwards.
        ExpectSameVector(after, body.Perturb(before.x, before.y, before.z, day));
        EXPECT_NEAR(VectorLength(after), VectorLength(before), 1e-15L * VectorLength(before));
        const TSphericalCoordinates b = CartesianToSpherical(before.x, before.y, before.z);
        const TSphericalCoordinates a = CartesianToSpherical(after.x, after.y, after.z);
        // Keeps the shift small when the two longitudes lie on either side of 0: from 359.9 to 0.1
        // is +0.2, not -359.8.
        const long double moved = std::remainder(a.longitude - b.longitude, 360.0L);
        EXPECT_NEAR(moved, body.PerturbEclipticLongitude(day), 1e-10L);
        EXPECT_NEAR(a.latitude - b.latitude, body.PerturbEclipticLatitude(day), 1e-10L);
        EXPECT_LE(std::fabs(moved), max_longitude_deg);
        // The slack of 1e-15 is for Jupiter and Uranus, whose latitude bound is 0. Converting to
        // angles and back can still leave a rounding error.
        EXPECT_LE(std::fabs(a.latitude - b.latitude), max_latitude_deg + 1e-15L);
    }
}

TEST(Perturbations, MoveLongitudeAndLatitudeButKeepTheRadius) {
    // Bounds: the sums of each planet's coefficients.
    ExpectPerturbationKeepsRadius<TJupiter>(0.527L, 0);
    ExpectPerturbationKeepsRadius<TSaturn>(1.22L, 0.038L);
    ExpectPerturbationKeepsRadius<TUranus>(0.09L, 0);
}

// Turns the mean anomaly by a quarter circle, so a perturbation that reads it through the virtual
// method must give a different result.
template <class Body> class ShiftedMeanAnomaly : public Body {
public:
    long double MeanAnomaly(long double day) const override { return Body::MeanAnomaly(day) + 90; }
};

// Jupiter and Saturn must ignore the override, which shows that their series do not go through the
// object's own MeanAnomaly. Uranus must respond to it. Moving a series from one source to the
// other would break this test.
TEST(Perturbations, OnlyUranusReadsItsOwnMeanAnomaly) {
    for (long double day : {0.0L, 5539.0L}) {
        SCOPED_TRACE(static_cast<double>(day));
        EXPECT_NE(ShiftedMeanAnomaly<TUranus>().PerturbEclipticLongitude(day),
                  TUranus().PerturbEclipticLongitude(day));
        EXPECT_EQ(ShiftedMeanAnomaly<TJupiter>().PerturbEclipticLongitude(day),
                  TJupiter().PerturbEclipticLongitude(day));
        EXPECT_EQ(ShiftedMeanAnomaly<TSaturn>().PerturbEclipticLongitude(day),
                  TSaturn().PerturbEclipticLongitude(day));
    }
}

// The vector (3, 4, 12) has length exactly 13, so the result shows that the distance comes from
// the geocentric vector and not from the orbit. The Venus checks demand bit-for-bit agreement
// between each distance and the vector it belongs to.
TEST(Distances, PlanetsMeasureTheirGeocentricVector) {
    const FixedGeocentric<TMars> mars({3, 4, 12});
    EXPECT_EQ(mars.DistanceFromEarth(100), 13);
    const TVenus venus;
    EXPECT_EQ(venus.DistanceFromEarth(5539), VectorLength(venus.GeocentricCoordinates(5539)));
    EXPECT_EQ(venus.DistanceFromSun(5539), VectorLength(venus.EclipticCartesianCoordinates(5539)));
    const TSphericalCoordinates angular = venus.EclipticAngularCoordinates(5539);
    EXPECT_EQ(angular.radius, venus.DistanceFromSun(5539));
    EXPECT_TRUE(angular.longitude >= 0 && angular.longitude < 360);
}

} // namespace
