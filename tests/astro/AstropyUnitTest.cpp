#include "astro/AstropyUnit.h"

#include "astro/OrvalisError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>

namespace {

constexpr long double PiL = std::numbers::pi_v<long double>;
constexpr double PiD = std::numbers::pi;

// Runs `call` and returns the message of the OrvalisError it throws ("" if none).
std::string ErrorMessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const OrvalisError& error) {
        return error.what();
    }
    return "";
}

long double Length(const TVector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

TEST(AstropyToolkit, ModifiedJulianDateOfCalendarDates) {
    // Standard MJD of each date (MJD = JD - 2400000.5); all are whole days plus hour/24.
    struct Case {
        int year, month, day;
        long double hour, mjd;
    };
    const Case cases[] = {
        {2000, 1, 1, 12, 51544.5L}, // J2000, T = 0
        {1582, 10, 4, 0, -100841},  // last day of the Julian calendar
        {1582, 10, 15, 0, -100840}, // first Gregorian day, the next day
        {2015, 2, 28, 0, 57081},    // January and February count as months 13, 14
        {2015, 3, 1, 0, 57082},
        {1900, 3, 1, 0, 15079}, // 1900 has no 29 February in the Gregorian calendar
        {2000, 3, 1, 0, 51604}, // 2000 has one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_NEAR(static_cast<double>(ModifiedJulianDate(c.year, c.month, c.day, c.hour)),
                    static_cast<double>(c.mjd), 1e-9);
    }
}

TEST(AstropyToolkit, HourTwentyFourIsMidnightOfTheNextDay) {
    EXPECT_EQ(ModifiedJulianDate(2015, 2, 28, 24), ModifiedJulianDate(2015, 3, 1, 0));
    EXPECT_EQ(ModifiedJulianDate(2015, 12, 31, 24), ModifiedJulianDate(2016, 1, 1, 0));
    // Across the calendar reform the ten dropped days do not exist.
    EXPECT_EQ(ModifiedJulianDate(1582, 10, 4, 24), ModifiedJulianDate(1582, 10, 15, 0));
}

TEST(AstropyToolkit, IntPartTruncatesTowardZero) {
    const long double cases[][2] = {{2.7L, 2}, {-2.7L, -2}, {-0.5L, 0}, {-3, -3}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "IntPart(" << static_cast<double>(c[0]) << ")");
        EXPECT_EQ(IntPart(c[0]), c[1]);
    }
}

TEST(AstropyToolkit, ArcTan2DCoversTheWholeCircle) {
    EXPECT_NEAR(static_cast<double>(ArcTan2D(1, 0)), 90.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(ArcTan2D(0, -1)), 180.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(ArcTan2D(-1, -1)), -135.0, 1e-15);
}

TEST(AstropyToolkit, EulerMatrixIsARotation) {
    TMatrix3 identity;
    EulerMatrix(identity, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(identity.m[i][j], i == j ? 1.0L : 0.0L) << "m" << i + 1 << j + 1;
        }
    }
    // Any three angles: M * M^T = I, and the third column is the new z axis
    // (sin theta sin phi, -sin theta cos phi, cos theta) by the geometry of the turns.
    TMatrix3 m;
    EulerMatrix(m, 40, 25, -70);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            long double dot = 0;
            for (int k = 0; k < 3; ++k) {
                dot += m.m[i][k] * m.m[j][k];
            }
            EXPECT_NEAR(static_cast<double>(dot), i == j ? 1.0 : 0.0, 1e-15)
                << "row " << i << " . row " << j;
        }
    }
    const double s25 = std::sin(25 * PiD / 180), c25 = std::cos(25 * PiD / 180);
    EXPECT_NEAR(static_cast<double>(m.m[0][2]), s25 * std::sin(40 * PiD / 180), 1e-15);
    EXPECT_NEAR(static_cast<double>(m.m[1][2]), -s25 * std::cos(40 * PiD / 180), 1e-15);
    EXPECT_NEAR(static_cast<double>(m.m[2][2]), c25, 1e-15);
}

TEST(AstropyToolkit, EclipticPoleTurnsToDeclinationNinetyMinusObliquity) {
    // The ecliptic north pole lies at RA 18h on the equator frame, 23.43929111 deg from the
    // celestial pole (IAU 1976 obliquity of J2000).
    TVector3 v;
    EclipticToEquatorial(v, 0, 0, 1, 0);
    const double epsilon = 23.43929111 * PiD / 180;
    EXPECT_NEAR(static_cast<double>(v.x), 0.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(v.y), -std::sin(epsilon), 1e-15);
    EXPECT_NEAR(static_cast<double>(v.z), std::cos(epsilon), 1e-15);
}

TEST(AstropyElements, EarthAtJ2000) {
    // Published for this model: about (-0.17719, 0.96721, 0) AU, 0.98331 AU from the Sun;
    // tolerance half a unit of the last digit.
    TVector3 v;
    PlanetPosition(3, v, 0);
    EXPECT_NEAR(static_cast<double>(v.x), -0.17719, 5e-6);
    EXPECT_NEAR(static_cast<double>(v.y), 0.96721, 5e-6);
    EXPECT_NEAR(static_cast<double>(v.z), 0.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(Length(v)), 0.98331, 5e-6);
}

TEST(AstropyElements, PositionOfAnUnknownPlanetIsZero) {
    for (int planet : {0, 10, -1}) {
        SCOPED_TRACE(planet);
        TVector3 v{1, 2, 3};
        PlanetPosition(planet, v, 0.15L);
        EXPECT_EQ(v.x, 0);
        EXPECT_EQ(v.y, 0);
        EXPECT_EQ(v.z, 0);
    }
}

TEST(AstropyElements, SolveKeplerOnACircleReducesTheMeanAnomaly) {
    const long double cases[][2] = {{-90, 270}, {0, 0}, {450, 90}, {-720.5L, 359.5L}, {359, 359}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "M = " << static_cast<double>(c[0]));
        EXPECT_NEAR(static_cast<double>(SolveKepler(c[0], 0)), static_cast<double>(c[1]), 1e-12);
    }
}

TEST(AstropyElements, SolveKeplerSatisfiesKeplersEquation) {
    // E - e sin E = M (mod 360), and a negative anomaly mirrors a positive one: E(-M) = 360 - E(M).
    const long double anomalies[] = {-300, -45.5L, -1, 17, 200};
    for (long double e : {0.05L, 0.25L, 0.85L}) {
        for (long double mean : anomalies) {
            SCOPED_TRACE(::testing::Message() << "M = " << static_cast<double>(mean)
                                              << " e = " << static_cast<double>(e));
            const long double eccentric = SolveKepler(mean, e);
            const long double residual =
                eccentric - e * std::sin(eccentric * PiL / 180) * 180 / PiL - mean;
            EXPECT_NEAR(static_cast<double>(std::remainder(residual, 360.0L)), 0.0, 1e-9);
            EXPECT_GE(eccentric, 0);
            EXPECT_LT(eccentric, 360);
            EXPECT_NEAR(static_cast<double>(SolveKepler(-mean, e)),
                        static_cast<double>(360 - eccentric), 1e-9);
        }
    }
}

TEST(AstropyElements, SolveKeplerGivesZeroAtTheStepLimit) {
    // With e = -40 and M = 92 deg, Newton's steps fall into a two-cycle near E = 110 and 113
    // radians and never meet the tolerance.
    EXPECT_EQ(SolveKepler(92, -40), 0);
}

TEST(AstropyElements, SizeOfAPlanet) {
    long double radius = 0, flattening = 0;
    GeometricFlatOfPlanet(5, radius, flattening);
    EXPECT_EQ(radius, 71398.0L);
    EXPECT_EQ(flattening, 0.0648088L);
    for (int planet : {0, 10}) {
        SCOPED_TRACE(planet);
        EXPECT_EQ(ErrorMessageOf([&] { GeometricFlatOfPlanet(planet, radius, flattening); }),
                  "Invalid argument to GeometricFlatOfPlanet()");
    }
}

TEST(AstropyElements, VenusPrimeMeridianKeepsItsSign) {
    // W = 159.91 - 1.4814205 * 200 = -136.3741, left negative.
    long double alpha0 = 0, delta0 = 0, w = 0;
    bool west = true;
    OrientOfPlanet(2, 1, 200 / 36525.0L, alpha0, delta0, w, west);
    EXPECT_NEAR(static_cast<double>(w), -136.3741, 1e-10);
    EXPECT_EQ(alpha0, 272.78L);
    EXPECT_EQ(delta0, 67.21L);
    EXPECT_FALSE(west);
}

TEST(AstropyElements, RotationSystemsOfEachPlanet) {
    const long double t = 0.15L;
    auto w_of = [&](int planet, int system) {
        long double alpha0, delta0, w;
        bool west;
        OrientOfPlanet(planet, system, t, alpha0, delta0, w, west);
        return w;
    };
    EXPECT_EQ(w_of(6, 2), w_of(6, 1));
    EXPECT_NE(w_of(6, 3), w_of(6, 1));
    EXPECT_EQ(w_of(7, 3), w_of(7, 1));
    EXPECT_NE(w_of(5, 2), w_of(5, 1));
    EXPECT_NE(w_of(5, 3), w_of(5, 2));
}

TEST(AstropyElements, OrientOfPlanetChecksThePlanetBeforeTheSystem) {
    struct Case {
        int planet, system;
        const char* message;
    };
    const Case cases[] = {
        {10, 4, "Invalid argument to OrientOfPlanet() : Planet number"},
        {0, 1, "Invalid argument to OrientOfPlanet() : Planet number"},
        {5, 0, "Invalid argument to OrientOfPlanet() : Rotate system"},
        {5, 4, "Invalid argument to OrientOfPlanet() : Rotate system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "planet " << c.planet << " system " << c.system);
        long double alpha0 = 1, delta0 = 2, w = 3;
        bool west = false;
        EXPECT_EQ(
            ErrorMessageOf([&] { OrientOfPlanet(c.planet, c.system, 0, alpha0, delta0, w, west); }),
            c.message);
        EXPECT_EQ(alpha0 + delta0 + w, 6) << "outputs written before the failure";
    }
}

TEST(AstropyDriver, PlanetographicPointOfSimpleViews) {
    // Pole at RA 0, Dec 90 and W = 0: the prime meridian points to RA 90 deg (+y), east
    // longitude 90 to RA 180 (-x). D runs from the viewer to the body, so the body sees -D.
    struct Case {
        const char* name;
        TVector3 d;
        bool west;
        long double longitude, centric, graphic;
    };
    const long double flattening = 0.1L;
    const long double graphic45 = std::atan(1 / 0.81L) * 180 / PiL; // tan = 1 / (1 - f)^2
    const Case cases[] = {
        {"prime meridian", {0, -1, 0}, false, 0, 0, 0},
        {"east 90", {1, 0, 0}, false, 90, 0, 0},
        {"east 90 counted west", {1, 0, 0}, true, 270, 0, 0},
        {"north 45", {0, -1, -1}, false, 0, 45, graphic45},
        {"south 45 counted west", {1, 0, 1}, true, 270, -45, -graphic45},
        {"over the north pole", {0, 0, -2}, false, 0, 90, 90},
        {"under the south pole", {0, 0, 3}, true, 0, -90, -90},
        {"no direction: taken as north, not NaN", {0, 0, 0}, false, 0, 90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlanetographicPoint point;
        PlanetographicPoint(c.west, point, c.d, 0, 90, 0, flattening);
        ASSERT_FALSE(std::isnan(point.CentricLatitude));
        const double longitude = static_cast<double>(point.PointLongitude);
        if (std::fabs(c.centric) < 90) { // seen along the pole, any longitude is right
            EXPECT_NEAR(std::remainder(longitude - static_cast<double>(c.longitude), 360.0), 0,
                        1e-9);
        }
        EXPECT_GE(longitude, 0);
        EXPECT_LE(longitude, 360); // a rounding-size negative angle plus 360 may give 360
        EXPECT_NEAR(static_cast<double>(point.CentricLatitude), static_cast<double>(c.centric),
                    1e-9);
        EXPECT_NEAR(static_cast<double>(point.GraphicLatitude), static_cast<double>(c.graphic),
                    1e-9);
    }
}

TEST(AstropyDriver, PhaseGeometryOfSimpleConfigurations) {
    struct Case {
        const char* name;
        TVector3 p, e;
        long double phase_deg, illumination;
    };
    const Case cases[] = {
        {"quadrature", {1, 0, 0}, {0, 1, 0}, 45, (1 + std::sqrt(0.5L)) / 2},
        {"opposition", {2, 0, 0}, {1, 0, 0}, 0, 1},
        {"beyond the Sun", {-2, 0, 0}, {1, 0, 0}, 0, 1},
        {"inferior conjunction", {0.5L, 0, 0}, {1, 0, 0}, 180, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPhaseGeometry g;
        PhaseGeometry(g, c.p, c.e);
        EXPECT_NEAR(static_cast<double>(g.SunDistance), static_cast<double>(Length(c.p)), 1e-15);
        EXPECT_NEAR(static_cast<double>(g.PhaseAngle), static_cast<double>(c.phase_deg), 1e-6);
        EXPECT_NEAR(static_cast<double>(g.Illumination), static_cast<double>(c.illumination),
                    1e-12);
    }
}

TEST(AstropyDriver, PhaseGeometryInLineNeverGivesNaN) {
    // Rounding pushes the cosine of some exact alignments just past 1, e.g. the first of these.
    for (int i = 1; i <= 60; ++i) {
        for (int side : {-1, 1}) {
            const TVector3 p{side * i * 0.0137L, 0, 0};
            const TVector3 e{1.0L + i * 0.00091L, 0, 0};
            SCOPED_TRACE(::testing::Message() << "planet at x = " << static_cast<double>(p.x));
            TPhaseGeometry g;
            PhaseGeometry(g, p, e);
            ASSERT_FALSE(std::isnan(g.PhaseAngle));
            // Near an alignment the arccosine magnifies rounding to about 1e-7 deg.
            const double folded = std::fabs(90 - static_cast<double>(g.PhaseAngle));
            EXPECT_NEAR(folded, 90, 1e-6);
            EXPECT_GE(g.Illumination, 0);
            EXPECT_LE(g.Illumination, 1);
        }
    }
}

TEST(AstropyDriver, PlanetMagnitudeByPlanet) {
    // Hand-evaluated from the phase laws with r = 5 AU and Delta = 4 AU, 5 log10(20) = 6.50515.
    struct Case {
        int planet;
        long double phase_deg, sun_latitude_deg, longitude_difference_deg, magnitude;
    };
    const Case cases[] = {
        {1, 100, 0, 0, -0.42L + 3.80L - 2.73L + 2.00L + 6.50515L},
        {5, 10, 0, 0, -9.40L + 0.05L + 6.50515L},
        {6, 6, 30, 10, -8.88L - 1.30L + 0.3125L + 0.44L + 6.50515L},
        {6, 6, 30, -350, -8.88L - 1.30L + 0.3125L + 0.44L + 6.50515L}, // folded to 10 deg
        {10, 6, 0, 0, 6.50515L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "planet " << c.planet << " longitude difference "
                                          << static_cast<double>(c.longitude_difference_deg));
        EXPECT_NEAR(
            static_cast<double>(PlanetMagnitude(c.planet, 5, 4, c.phase_deg, c.sun_latitude_deg,
                                                c.longitude_difference_deg)),
            static_cast<double>(c.magnitude), 1e-5);
    }
}

constexpr double Unchecked = std::numeric_limits<double>::quiet_NaN();

struct DriverCase {
    const char* name;
    int planet;
    double diameter, cm1, cm2, cm3, illumination, phase_angle;
    double tolerance_diameter, tolerance_angle, tolerance_illumination;
};

void PrintTo(const DriverCase& c, std::ostream* os) {
    *os << c.name;
}

void ExpectNearUnlessUnchecked(const char* field, long double actual, double expected,
                               double tolerance) {
    if (expected == 0) { // fields the driver leaves empty
        EXPECT_EQ(actual, 0) << field;
    } else if (!std::isnan(expected)) {
        EXPECT_NEAR(static_cast<double>(actual), expected, tolerance) << field;
    }
}

// 2015-03-01 00:00 UT. Sun, Jupiter, Saturn, Uranus: published reference values of this model,
// tolerance half a unit of the last digit given; a field left empty is exactly 0. Saturn's
// illumination: the independent reference readout's phase of 99.8 %, to 0.05 %. Mars:
// regression guard from this code (an independent modern ephemeris gives illumination 0.9747
// and phase angle 18.31 deg; its CM I differs by about 5 deg, being another rotation model).
const DriverCase DriverCases[] = {
    {"Sun", 0, 0.5381, 355.08, 0, 0, 0, 0, 5e-5, 5e-3, 0},
    {"Mars", 4, 4.18662, 170.3187, 0, 0, 0.974697, 18.3057, 5e-5, 5e-4, 5e-6},
    {"Jupiter", 5, 44.55, 19.44, 224.71, 139.33, 0.9984, 4.527, 5e-3, 5e-3, 5e-5},
    {"Saturn", 6, 16.87, 238.12, 0, 271.70, 0.998, Unchecked, 5e-3, 5e-3, 5e-4},
    {"Uranus", 7, Unchecked, 0, 0, 279.79, Unchecked, Unchecked, 0, 5e-3, 0},
};

class PhysicalEphemerisOnFirstMarch2015 : public ::testing::TestWithParam<DriverCase> {};

TEST_P(PhysicalEphemerisOnFirstMarch2015, MatchesReference) {
    const DriverCase& c = GetParam();
    TPhysicalEphemeris r;
    PhysicalEphemeris(c.planet, 2015, 3, 1, 0, 0, r);
    EXPECT_EQ(r.Planet, c.planet);
    ExpectNearUnlessUnchecked("Diameter", r.Diameter, c.diameter, c.tolerance_diameter);
    ExpectNearUnlessUnchecked("CentralMeridian1", r.CentralMeridian1, c.cm1, c.tolerance_angle);
    ExpectNearUnlessUnchecked("CentralMeridian2", r.CentralMeridian2, c.cm2, c.tolerance_angle);
    ExpectNearUnlessUnchecked("CentralMeridian3", r.CentralMeridian3, c.cm3, c.tolerance_angle);
    ExpectNearUnlessUnchecked("Illumination", r.Illumination, c.illumination,
                              c.tolerance_illumination);
    ExpectNearUnlessUnchecked("PhaseAngle", r.PhaseAngle, c.phase_angle, c.tolerance_angle);
    if (c.planet == 0) {
        EXPECT_EQ(r.Magnitude, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, PhysicalEphemerisOnFirstMarch2015,
                         ::testing::ValuesIn(DriverCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AstropyDriver, EarthAndUnknownNumbersGiveAnEmptyRecord) {
    for (int planet : {-1, 3, 10}) {
        SCOPED_TRACE(planet);
        TPhysicalEphemeris r;
        r.Planet = 99;
        r.Diameter = r.Magnitude = r.Illumination = r.PhaseAngle = 1;
        r.CentralMeridian1 = r.CentralMeridian2 = r.CentralMeridian3 = 1;
        PhysicalEphemeris(planet, 2015, 3, 1, 0, 0, r);
        EXPECT_EQ(r.Planet, 0);
        EXPECT_EQ(r.Diameter + r.Magnitude + r.Illumination + r.PhaseAngle, 0);
        EXPECT_EQ(r.CentralMeridian1 + r.CentralMeridian2 + r.CentralMeridian3, 0);
    }
}

TEST(AstropyDriver, MinuteSixtyIsTheNextHour) {
    TPhysicalEphemeris late, early;
    PhysicalEphemeris(5, 2015, 3, 1, 0, 60, late);
    PhysicalEphemeris(5, 2015, 3, 1, 1, 0, early);
    EXPECT_EQ(late.Diameter, early.Diameter);
    EXPECT_EQ(late.CentralMeridian1, early.CentralMeridian1);
    EXPECT_EQ(late.CentralMeridian3, early.CentralMeridian3);
    EXPECT_EQ(late.Magnitude, early.Magnitude);
}

TEST(AstropyDriver, FilledMeridiansStayWithinTheCircle) {
    // Venus, Neptune and Pluto count east, the others west: all land in 0..360.
    for (int planet : {0, 1, 2, 4, 5, 6, 7, 8, 9}) {
        for (int year : {1980, 2000, 2050}) {
            SCOPED_TRACE(::testing::Message() << "planet " << planet << " year " << year);
            TPhysicalEphemeris r;
            PhysicalEphemeris(planet, year, 7, 15, 21, 30, r);
            for (long double cm : {r.CentralMeridian1, r.CentralMeridian2, r.CentralMeridian3}) {
                EXPECT_GE(cm, 0);
                EXPECT_LE(cm, 360);
            }
            EXPECT_GT(r.Diameter, 0);
        }
    }
}

} // namespace
