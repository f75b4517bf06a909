/*
 * Checks what the planet classes report about a body's appearance: magnitude, angular diameter,
 * phase angle, elongation and distance. The first tests fix the distances, the phase angle and,
 * for Saturn, the direction through FixedGeometry, so that a single formula is exercised against
 * hand-worked numbers. The later tests use the real orbits on dates of known events. The last test
 * runs the whole chain from local wall-clock time and zone through the day number to formatted
 * text, so an error in a time, orbit, horizon or formatting step can show up there.
 */
#include "BodyFixtures.h"
#include "TestSupport.h"
#include "astro/AstronomyUnit.h"
#include "astro/NumberFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One arc second in degrees. The methods under test return degrees, so expected values written in
// arc seconds are multiplied by this.
constexpr long double Arcsecond = 1.0L / 3600;

// Builds a body of the given class behind a TPlanets pointer, so rows for different classes can
// share one function type in a table. The distances multiply to 10, which makes the distance part
// of the magnitude a round 5.
template <class Body> std::unique_ptr<TPlanets> Fixed(long double phase_angle) {
    // Earth 2 AU and Sun 5 AU away: 5 log10(r R) = 5.
    return std::make_unique<FixedGeometry<Body>>(2, 5, phase_angle);
}

// Rows at phase angle 0 isolate the base term, because the phase terms vanish there. Mercury gives
// 5 - 0.36 = 4.64 at 0 deg and 7.56 at 100 deg, so its two phase terms together must add 2.92. For
// Venus the same difference is 2.38 - 0.66 = 1.72, which is the 1.3 + 0.42 worked out below.
TEST(VisualMagnitude, AddsThePowerTermOfThePhaseAngle) {
    // Expected: 5 + magBase + magPhaseFactor FV (+ magNonlinearFactor FV^exponent), worked by
    // hand from the body constants; e.g. Venus at 100 deg: 5 - 4.34 + 1.3 + 0.42.
    const struct {
        const char* name;
        std::function<std::unique_ptr<TPlanets>(long double)> make;
        long double phase_angle, expected;
    } cases[] = {
        {"Mercury 100", Fixed<TMercury>, 100, 7.56L}, {"Mercury 0", Fixed<TMercury>, 0, 4.64L},
        {"Venus 100", Fixed<TVenus>, 100, 2.38L},     {"Venus 0", Fixed<TVenus>, 0, 0.66L},
        {"Mars 40", Fixed<TMars>, 40, 4.13L},         {"Jupiter 10", Fixed<TJupiter>, 10, -4.11L},
        {"Uranus 2", Fixed<TUranus>, 2, -2.148L},     {"Neptune 2", Fixed<TNeptune>, 2, -1.898L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.make(c.phase_angle)->VisualMagnitude(0), c.expected, 1e-12L);
    }
}

// The rows on opposite sides of the node expect equal terms, since the tilt enters as |sin B| and
// its sign is lost. The quadratic part matters: at |sin B| = 0.449 the term is -1.1674 + 0.2419 =
// -0.9255. The row for day 10000 puts the body 0.382 deg further along, so it stays edge-on only
// if the ring node moves by 3.82e-5 deg per day.
TEST(VisualMagnitude, AddsSaturnsRingTerm) {
    // Ring node at day 0: 169.51 deg, inclination 28.06 deg. Seen along the node B = 0; 90 deg
    // from it in the ecliptic |sin B| = sin 28.06 = 0.4703959; from the ecliptic pole
    // |sin B| = cos 28.06 = 0.8824555. Term: -2.6 s + 1.2 s^2 (values from Python's math).
    const struct {
        const char* name;
        long double day, longitude, latitude, ring_term;
    } cases[] = {
        {"edge-on", 0, 169.51L, 0, 0},
        {"edge-on from the far side", 0, 349.51L, 0, 0},
        {"edge-on, node moved by day 10000", 10000, 169.892L, 0, 0},
        {"90 deg before the node", 0, 79.51L, 0, -0.9575026146L},
        {"90 deg after the node", 0, 259.51L, 0, -0.9575026146L},
        {"|sin B| = 0.449", 0, 96.857282536L, 0, -0.9254788L},
        {"ecliptic pole", 0, 0, 90, -1.3599110387L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both distances are 1 AU and the phase angle is 0, so the distance and phase terms drop
        // out and leave the base magnitude of -9 plus the ring term. The fourth argument is a unit
        // vector built from the row's ecliptic longitude and latitude.
        const FixedGeometry<TSaturn> saturn(1, 1, 0,
                                            {CosDeg(c.longitude) * CosDeg(c.latitude),
                                             SinDeg(c.longitude) * CosDeg(c.latitude),
                                             SinDeg(c.latitude)});
        EXPECT_NEAR(saturn.VisualMagnitude(c.day), -9 + c.ring_term, 1e-9L);
    }
}

// The expected values are the plain ratio converted to degrees, not an arctangent. For the Sun at
// 1 AU the two differ by about 4e-6 deg, far more than the tolerance of 1e-11, so switching to the
// exact formula would fail here. Uranus and Neptune are expected to return exactly 0 on a real
// date.
TEST(AngularDiameter, IsDiameterOverDistanceInDegrees) {
    // Expected: 2 radius / (distance x 1.4959787e11 m) in degrees, worked out in Python.
    const struct {
        const char* name;
        // Each row holds a callable because the rows differ in class, in distance and, for the
        // rings, in the method called.
        std::function<long double()> diameter;
        long double expected_deg, tolerance_deg;
    } cases[] = {
        {"Sun at 1 AU", [] { return FixedGeometry<TSun>(1, 0, 0).EquatorialAngularDiameter(0); },
         0.53339606637L, 1e-11L},
        {"Mercury at 1 AU",
         [] { return FixedGeometry<TMercury>(1, 1, 0).EquatorialAngularDiameter(0); },
         6.72851996L * Arcsecond, 1e-8L * Arcsecond},
        {"Venus at 1 AU",
         [] { return FixedGeometry<TVenus>(1, 1, 0).EquatorialAngularDiameter(0); },
         16.68893558L * Arcsecond, 1e-8L * Arcsecond},
        {"Mars at 1 AU", [] { return FixedGeometry<TMars>(1, 1, 0).EquatorialAngularDiameter(0); },
         9.36477614L * Arcsecond, 1e-8L * Arcsecond},
        {"Jupiter at 4.2 AU",
         [] { return FixedGeometry<TJupiter>(4.2L, 5, 0).EquatorialAngularDiameter(0); },
         46.93943687L * Arcsecond, 1e-8L * Arcsecond},
        {"Saturn at 9 AU",
         [] { return FixedGeometry<TSaturn>(9, 9.5L, 0).EquatorialAngularDiameter(0); },
         18.46604923L * Arcsecond, 1e-8L * Arcsecond},
        {"Saturn's rings at 9 AU",
         [] { return FixedGeometry<TSaturn>(9, 9.5L, 0).RingAngularDiameter(0); },
         43.01534232L * Arcsecond, 1e-8L * Arcsecond},
        {"Uranus", [] { return TUranus().EquatorialAngularDiameter(5539); }, 0, 0},
        {"Neptune", [] { return TNeptune().EquatorialAngularDiameter(5539); }, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.diameter(), c.expected_deg, c.tolerance_deg);
    }
}

// The geometry fixes the expected pairs. An outer planet has phase angle 0 both at opposition
// (elongation 180) and at conjunction (elongation 0). An inner planet has about 90 at greatest
// elongation and 180 at inferior conjunction, when it stands between Earth and Sun.
TEST(PhaseAndElongation, AtPublishedPlanetaryEvents) {
    // Event dates from the published almanacs (oppositions, conjunctions, greatest
    // elongations). Tolerances allow for the bodies' ecliptic latitude and the model's
    // arc-minute accuracy, and for the event falling at any hour of its date.
    const TMercury mercury;
    const TVenus venus;
    const TMars mars;
    const TJupiter jupiter;
    const TSaturn saturn;
    const TUranus uranus;
    const TNeptune neptune;
    const struct {
        const char* name;
        // A reference, so the calls dispatch to the real class without copying or slicing. The
        // bodies are declared before the table and outlive it.
        const TPlanets& body;
        long double day, elongation, elongation_tolerance, phase, phase_tolerance;
    } cases[] = {
        {"Jupiter opposition 2015-02-06", jupiter, UtDay(2015, 2, 6), 180, 2, 0, 0.5L},
        {"Jupiter conjunction 2015-08-26", jupiter, UtDay(2015, 8, 26), 0, 1.5L, 0, 0.5L},
        {"Saturn opposition 2015-05-23", saturn, UtDay(2015, 5, 23), 180, 3, 0, 0.5L},
        {"Uranus opposition 2015-10-12", uranus, UtDay(2015, 10, 12), 180, 1.5L, 0, 0.1L},
        {"Neptune opposition 2015-09-01", neptune, UtDay(2015, 9, 1), 180, 1.5L, 0, 0.1L},
        {"Mars opposition 2018-07-27", mars, UtDay(2018, 7, 27), 180, 7.5L, 0, 6},
        {"Mars conjunction 2019-09-02", mars, UtDay(2019, 9, 2), 0, 1.5L, 0, 1},
        {"Venus greatest elongation 2020-03-24 (46.1)", venus, UtDay(2020, 3, 24), 46.1L, 0.2L, 90,
         3},
        {"Venus inferior conjunction 2020-06-03", venus, UtDay(2020, 6, 3), 0, 1.5L, 180, 2.5L},
        {"Mercury greatest elongation 2020-02-10 (18.2)", mercury, UtDay(2020, 2, 10), 18.2L, 0.2L,
         90, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Elongation is an angle between directions in space and cannot exceed 180, so a body off
        // the ecliptic falls short of 180 at opposition and stays above 0 at conjunction. The
        // tolerances for those rows must be at least as wide as the body's latitude as seen from
        // Earth.
        EXPECT_NEAR(c.body.AngleWithSunInDegrees(c.day), c.elongation, c.elongation_tolerance);
        EXPECT_NEAR(c.body.SunEarthPhaseAngle(c.day), c.phase, c.phase_tolerance);
    }
}

// The two dates lie near opposite ends of the distance range, with Mars on the same side of the
// Sun as Earth and then behind it. A sign error in combining the two heliocentric vectors would
// therefore show up clearly.
TEST(Distances, MarsClosestApproach2003) {
    // Published: 2003-08-27 at 0.37272 AU (55.76 million km); 2019-09-02 conjunction ~2.67 AU.
    const TMars mars;
    EXPECT_NEAR(mars.DistanceFromEarth(UtDay(2003, 8, 27, 10)), 0.37272L, 1e-3L);
    EXPECT_NEAR(mars.DistanceFromEarth(UtDay(2019, 9, 2)), 2.67L, 0.01L);
}

// One complete input and its three expected texts. The local time is wall-clock time in the named
// zone, and the location is in degrees with east and north positive.
struct Readout {
    const char* name;
    const char* zone;
    TDateTimeFields local;
    long double longitude, latitude;
    std::function<std::unique_ptr<TPlanets>()> make;
    // Selects the ring diameter instead of the globe's. Only a row whose factory makes a TSaturn
    // may set it, because the test then casts the body to that class.
    bool rings;
    const char *diameter, *magnitude, *altitude;
};

TEST(ReferenceReadouts, ReproduceTheIndependentComputation) {
    // Readouts computed independently from the program's description (issue "The main
    // window, the readout and the focal length"): diameter as Declination mode 2, magnitude
    // "%.2f", altitude as Declination mode 1. Exact texts.
    const Readout cases[] = {
        {"Sun",
         "Asia/Seoul",
         {2015, 3, 1, 9, 0, 0, 0},
         127.031863L,
         37.515230L,
         [] { return std::make_unique<TSun>(); },
         false,
         "32' 18.30\"",
         "-26.75",
         "20° 50.64'"},
        {"Jupiter",
         "Asia/Seoul",
         {2015, 3, 1, 9, 0, 0, 0},
         127.031863L,
         37.515230L,
         [] { return std::make_unique<TJupiter>(); },
         false,
         "44.60\"",
         "-2.32",
         "-27° 23.98'"},
        {"Saturn",
         "Asia/Seoul",
         {2015, 3, 1, 9, 0, 0, 0},
         127.031863L,
         37.515230L,
         [] { return std::make_unique<TSaturn>(); },
         false,
         "16.90\"",
         "0.33",
         "20° 48.98'"},
        {"Saturn with rings",
         "Asia/Seoul",
         {2015, 3, 1, 9, 0, 0, 0},
         127.031863L,
         37.515230L,
         [] { return std::make_unique<TSaturn>(); },
         true,
         "39.30\"",
         "0.33",
         "20° 48.98'"},
        {"Mars, Berlin summer time",
         "Europe/Berlin",
         {2021, 7, 15, 23, 30, 0, 0},
         13.4L,
         52.52L,
         [] { return std::make_unique<TMars>(); },
         false,
         "3.70\"",
         "1.85",
         "-7° 30.55'"},
    };
    for (const Readout& c : cases) {
        SCOPED_TRACE(c.name);
        // The guard must be in place before the day number is computed, since that conversion
        // reads the current zone. In Seoul 09:00 on 2015-03-01 is 00:00 UT, day 5539; in Berlin
        // 23:30 in July is 21:30 UT.
        ZoneGuard zone(c.zone);
        const long double day = DayNumber(EncodeDateTime(c.local));
        const std::unique_ptr<TPlanets> body = c.make();
        const long double diameter = c.rings ? static_cast<TSaturn&>(*body).RingAngularDiameter(day)
                                             : body->EquatorialAngularDiameter(day);
        const TSphericalCoordinates location = MakeSpherical(c.longitude, c.latitude, 0);
        // Compared as text, so rounding, padding and unit signs count as well as the value. The
        // two Saturn rows differ only in this field: the ring flag changes the diameter, while
        // magnitude and altitude stay the same.
        EXPECT_EQ(Declination(2, diameter), c.diameter);
        EXPECT_EQ(Format("%.2f", {body->VisualMagnitude(day)}), c.magnitude);
        EXPECT_EQ(Declination(1, body->HorizontalCoordinates(day, location).altitude), c.altitude);
    }
}

} // namespace
