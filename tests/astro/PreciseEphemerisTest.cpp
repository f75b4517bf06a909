#include "astro/PreciseEphemeris.h"

#include "astro/OrvalisError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double SecondsPerDay = 86400;
constexpr double SpeedOfLight_kmPerS = 299792.458;

// One row of tests/data/precise_ephemeris/reference.csv (Swiss Ephemeris from JPL DE431).
struct TReferenceRow {
    int Target = 0;
    double TT_jd = 0;
    double DeltaT_s = 0;
    std::optional<TObserverPlace> Place;
    double Distance_km = 0;
    double GeometricDistance_km = 0;
    double Diameter_arcsec = 0;
};

std::vector<TReferenceRow> ReadReference() {
    std::ifstream file(ORVALIS_TEST_DATA "/precise_ephemeris/reference.csv");
    std::vector<TReferenceRow> rows;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::array<std::string, 8> f;
        for (std::string& field : f) {
            std::getline(fields, field, ',');
        }
        TReferenceRow row;
        row.Target = std::stoi(f[0]);
        row.TT_jd = std::stod(f[1]);
        row.DeltaT_s = std::stod(f[2]);
        if (f[3] != "geo") {
            row.Place = TObserverPlace{std::stod(f[3]), std::stod(f[4])};
        }
        row.Distance_km = std::stod(f[5]);
        row.GeometricDistance_km = std::stod(f[6]);
        row.Diameter_arcsec = std::stod(f[7]);
        rows.push_back(row);
    }
    return rows;
}

// ERFA's largest stated error in the rate of the distance (eraPlan94 against DE200/DE406,
// 1800-2100; the Earth-Moon barycentre's 1.0 m/s added), m/s: over the light-time it bounds
// how far the light-time corrected distance may stray from the reference's.
constexpr std::array<double, EphemerisBodyCount> RangeRateError_mPerS = {1.0, 1.7,  1.9, 3.5,
                                                                         9.2, 25.6, 25.6};
constexpr double TopocentricTolerance_km = 2; // the observer's place, turned with the Earth

// Distances and diameters agree to 0.002 %, or to twice the stated one-standard-error of the
// distance where that is larger: Mars, Jupiter and Saturn, whose eraPlan94 series are off DE200
// by 7 700, 72 000 and 199 000 km rms. Measured: the Sun 1e-8, Mercury 6e-6, Venus 9e-6, Mars
// 3.6e-5, Jupiter 5.0e-5, Saturn 8.8e-5. The topocentric offset from the Earth's centre agrees
// to 1.3 km, whatever the series's error.
TEST(PreciseEphemeris, AgreesWithAnIndependentEphemerisGeocentricAndTopocentric) {
    const std::vector<TReferenceRow> rows = ReadReference();
    ASSERT_GT(rows.size(), 100u);
    TApparentSize geocentric;
    double geocentricReference_km = 0;
    for (const TReferenceRow& row : rows) {
        SCOPED_TRACE("target " + std::to_string(row.Target) + " JD(TT) " +
                     std::to_string(row.TT_jd) + (row.Place ? " topocentric" : " geocentric"));
        const TTimeScales when{row.TT_jd, 0, row.TT_jd, -row.DeltaT_s / SecondsPerDay};
        const TApparentSize size =
            PreciseApparentSize(static_cast<TEphemerisBody>(row.Target), when, row.Place);
        const double tolerance = std::max(2e-5, 2 * size.DistanceUncertainty);
        EXPECT_NEAR(size.Distance_km / row.Distance_km, 1, tolerance);
        EXPECT_NEAR(size.EquatorialDiameter_arcsec / row.Diameter_arcsec, 1, tolerance);
        const double referenceLightShift_km = row.Distance_km - row.GeometricDistance_km;
        EXPECT_NEAR(size.Distance_km - size.GeometricDistance_km, referenceLightShift_km,
                    RangeRateError_mPerS[std::size_t(row.Target)] / 1000 * size.LightTime_s + 1);
        EXPECT_NEAR(size.LightTime_s, size.Distance_km / SpeedOfLight_kmPerS, 1e-6);
        EXPECT_TRUE(size.InsideRange);
        if (row.Place) {
            EXPECT_NEAR(size.Distance_km - geocentric.Distance_km,
                        row.Distance_km - geocentricReference_km, TopocentricTolerance_km);
        } else {
            geocentric = size;
            geocentricReference_km = row.Distance_km;
        }
    }
}

// The Delta T model against the reference's own Delta T (Stephenson, Morrison and Hohenkerk
// 2016 for the past) where the leap-second table does not reach: within a second.
TEST(TimeScales, DeltaTModelAgreesWithTheReferenceBefore1960) {
    for (const TReferenceRow& row : ReadReference()) {
        const double year = 2000 + (row.TT_jd - 2451545.0) / 365.25;
        if (year < 1960) {
            SCOPED_TRACE(year);
            EXPECT_NEAR(DeltaT_s(year), row.DeltaT_s, 1.0);
        }
    }
}

// TT runs on through the leap second at the end of 2016 (TAI - UTC 36 s, then 37 s) while
// the UTC clock repeats: 23:59:59.5, 23:59:60.5 and 00:00:00.5 are 1 s apart in TT.
TEST(TimeScales, StepAtALeapSecond) {
    const TTimeScales before = TimeScalesFromUtc(TUtcInstant{2016, 12, 31, 23, 59, 59.5});
    const TTimeScales during = TimeScalesFromUtc(TUtcInstant{2016, 12, 31, 23, 59, 60.5});
    const TTimeScales after = TimeScalesFromUtc(TUtcInstant{2017, 1, 1, 0, 0, 0.5});
    const auto tt_s = [](const TTimeScales& t) {
        return ((t.TT1 - 2457753.5) + t.TT2) * SecondsPerDay;
    };
    EXPECT_NEAR(tt_s(during) - tt_s(before), 1, 1e-4);
    EXPECT_NEAR(tt_s(after) - tt_s(before), 2, 1e-4);
    EXPECT_NEAR(tt_s(before), 86399.5 + 36 + 32.184, 1e-4);
    EXPECT_NEAR(TtMinusUt1_s(before), 68.184, 1e-4);
    EXPECT_NEAR(TtMinusUt1_s(after), 69.184, 1e-4);
    EXPECT_TRUE(after.FromLeapSecondTable);
    // The same instant from the program's date-time value: 2017-01-01 00:00:00.5.
    const TTimeScales fromDateTime = TimeScalesFromUtc(42736.0 + 0.5 / SecondsPerDay);
    EXPECT_NEAR(tt_s(fromDateTime), tt_s(after), 1e-4);
    // A 60th second where there was no leap second is no instant.
    EXPECT_THROW(TimeScalesFromUtc(TUtcInstant{2015, 12, 31, 23, 59, 60.5}), OrvalisError);
    EXPECT_THROW(TimeScalesFromUtc(TUtcInstant{2015, 2, 30, 0, 0, 0}), OrvalisError);
}

// Outside the table TT follows the model without a jump at either end of the table.
TEST(TimeScales, ModelMeetsTheTableAtBothEnds) {
    const TTimeScales early = TimeScalesFromUtc(TUtcInstant{1959, 12, 31, 23, 59, 59});
    const TTimeScales first = TimeScalesFromUtc(TUtcInstant{1960, 1, 1, 0, 0, 0});
    EXPECT_FALSE(early.FromLeapSecondTable);
    EXPECT_TRUE(first.FromLeapSecondTable);
    EXPECT_NEAR(TtMinusUt1_s(early), TtMinusUt1_s(first), 0.1);
    for (int year = 2020; year < 2040; ++year) {
        const TTimeScales last = TimeScalesFromUtc(TUtcInstant{year, 12, 31, 23, 59, 59});
        const TTimeScales next = TimeScalesFromUtc(TUtcInstant{year + 1, 1, 1, 0, 0, 0});
        if (last.FromLeapSecondTable != next.FromLeapSecondTable) {
            SCOPED_TRACE(year);
            EXPECT_NEAR(TtMinusUt1_s(last), TtMinusUt1_s(next), 0.01);
            EXPECT_GT(DeltaT_s(2100), TtMinusUt1_s(next)); // the Earth keeps slowing
            return;
        }
    }
    ADD_FAILURE() << "the leap-second table never ends";
}

// eraEpv00 is made for 1900-2100 (J2000 +- 100 Julian years) and eraPlan94 for 1000-3000:
// outside, the result says so.
TEST(PreciseEphemeris, SaysWhenOutsideTheSeriesRange) {
    const struct {
        TUtcInstant utc;
        bool inside;
    } rows[] = {{{1899, 6, 1, 0, 0, 0}, false},
                {{1900, 6, 1, 0, 0, 0}, true},
                {{2099, 12, 1, 0, 0, 0}, true},
                {{2100, 6, 1, 0, 0, 0}, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.utc.Year);
        for (int body = 0; body < EphemerisBodyCount; ++body) {
            const TApparentSize size = PreciseApparentSize(
                static_cast<TEphemerisBody>(body), TimeScalesFromUtc(row.utc), std::nullopt);
            EXPECT_EQ(size.InsideRange, row.inside) << body;
            EXPECT_GT(size.EquatorialDiameter_arcsec, 0) << body;
        }
    }
}

// The outline's polar diameter from the pole's tilt towards the Earth: Saturn's rings
// edge-on on 2025 March 23 and open by B = 26.9 degrees on 2017 October 16 (Meeus,
// Astronomical Algorithms, ch. 45); Jupiter's pole never tilts more than 4 degrees.
TEST(PreciseEphemeris, PolarDiameterFollowsThePolesTilt) {
    const TTimeScales edgeOn = TimeScalesFromUtc(TUtcInstant{2025, 3, 23, 0, 0, 0});
    const TTimeScales open = TimeScalesFromUtc(TUtcInstant{2017, 10, 16, 0, 0, 0});
    const auto ratio = [](TEphemerisBody body, const TTimeScales& when) {
        const TApparentSize size = PreciseApparentSize(body, when, std::nullopt);
        return size.PolarDiameter_arcsec / size.EquatorialDiameter_arcsec;
    };
    const double degree = 3.14159265358979 / 180;
    EXPECT_NEAR(ratio(TEphemerisBody::SaturnRings, edgeOn), 0, 0.01);
    EXPECT_NEAR(ratio(TEphemerisBody::SaturnRings, open), std::sin(26.9 * degree), 0.005);
    EXPECT_NEAR(ratio(TEphemerisBody::SaturnGlobe, edgeOn), 54364.0 / 60268.0, 1e-4);
    EXPECT_NEAR(ratio(TEphemerisBody::SaturnGlobe, open),
                std::hypot(54364.0 / 60268.0 * std::cos(26.9 * degree), std::sin(26.9 * degree)),
                0.002);
    EXPECT_NEAR(ratio(TEphemerisBody::Jupiter, open), 66854.0 / 71492.0, 0.0005);
    EXPECT_DOUBLE_EQ(ratio(TEphemerisBody::Venus, open), 1);
}

} // namespace
