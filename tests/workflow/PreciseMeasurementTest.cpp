#include "workflow/PreciseMeasurement.h"

#include "astro/OrvalisError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const TObserverPlace Greenwich{0.0, 51.48};

// A readout instant at 0h UT: day 1 is 2000-01-01 (JD 2451544.5), so day = JD - 2451543.5.
TReadoutInstant Instant(double julianDay, int year, int month, int day) {
    TReadoutInstant instant;
    instant.Day = julianDay - 2451543.5;
    instant.UT = {year, month, day, 0, 0, 0, 0};
    return instant;
}

// Saturn's rings seen edge-on from the Earth on 2025 March 23 and most open (B = +26.9) on
// 2017 October 16 (Meeus, Astronomical Algorithms, ch. 45; the ring-plane crossing dates of
// the IAU/JPL tables). The body model's ring plane is a mean one: half a degree is its limit.
TEST(PreciseEphemeris, SaturnsRingOpening) {
    const struct {
        const char* when;
        TReadoutInstant instant;
        double tilt_deg;
    } rows[] = {{"2025-03-23 edge-on", Instant(2460757.5, 2025, 3, 23), 0.0},
                {"2017-10-16 widest", Instant(2458042.5, 2017, 10, 16), 26.9}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.when);
        const TPreciseEphemeris globe = PreciseEphemeris(5, row.instant, Greenwich);
        EXPECT_NEAR(std::abs(globe.RingTilt_deg), row.tilt_deg, 0.5); // only |B| is used
        EXPECT_LT(globe.PhaseAngle_deg, 6.5);                         // Saturn never shows more
        const TPreciseEphemeris rings = PreciseEphemeris(6, row.instant, Greenwich);
        // The readout's ring over globe diameter: 140 390 / 60 268 km.
        EXPECT_NEAR(rings.ReadoutDiameter_arcsec / globe.ReadoutDiameter_arcsec, 140390.0 / 60268.0,
                    1e-9);
    }
}

TEST(PreciseEphemeris, SunHasNoPhaseAndUnknownTargetsFail) {
    const TReadoutInstant instant = Instant(2460757.5, 2025, 3, 23);
    const TPreciseEphemeris sun = PreciseEphemeris(0, instant, Greenwich);
    EXPECT_EQ(sun.PhaseAngle_deg, 0);
    EXPECT_EQ(sun.RingTilt_deg, 0);
    EXPECT_NEAR(sun.ReadoutDiameter_arcsec, 1920, 40); // 31'32" to 32'32" over the year
    EXPECT_LT(PreciseEphemeris(4, instant, Greenwich).PhaseAngle_deg, 12.5); // Jupiter's largest
    EXPECT_THROW(PreciseEphemeris(7, instant, Greenwich), OrvalisError);
    EXPECT_THROW(PreciseEphemeris(-1, instant, Greenwich), OrvalisError);
}

// The precise result divides the fitted diameter by ERFA's apparent diameter of what the
// picture shows and carries ERFA's uncertainty: for Jupiter and Saturn smaller, at every date
// of 1950-2050, than the body model's stated figures it replaces (0.066 % Jupiter, 0.210 %
// Saturn's globe, 0.206 % its rings, from the model's distance errors over 1950-2050).
TEST(PreciseResult, ErfaDiameterWithASmallerUncertaintyForTheGasGiants) {
    const struct {
        int target;
        double bodyModelError;
    } rows[] = {{4, 0.00066}, {5, 0.00210}, {6, 0.00206}};
    TLimbFit fit;
    fit.Diameter_px = 400;
    fit.DiameterError_px = 0.2;
    for (const auto& row : rows) {
        for (int year = 1950; year <= 2050; year += 5) {
            SCOPED_TRACE(std::to_string(row.target) + " in " + std::to_string(year));
            TReadoutInstant instant;
            instant.UT = {year, 7, 1, 22, 0, 0, 0};
            const TPreciseEphemeris ephemeris = PreciseEphemeris(row.target, instant, Greenwich);
            const auto result = PreciseResult(fit, row.target, ephemeris, 3.75, 203);
            ASSERT_TRUE(result.has_value());
            EXPECT_NEAR(result->FocalLength_mm * ephemeris.Apparent.EquatorialDiameter_arcsec,
                        400 * 0.00375 * 206264.806247, 1e-3);
            EXPECT_LT(ephemeris.Apparent.DiameterUncertainty, row.bodyModelError);
            EXPECT_NEAR(result->FocalLengthError_mm / result->FocalLength_mm,
                        std::hypot(0.2 / 400, ephemeris.Apparent.DiameterUncertainty), 1e-12);
            EXPECT_TRUE(result->EphemerisInsideRange);
        }
    }
}

TEST(PreciseResult, DatesOutsideTheEphemerisAreShownAsSuch) {
    TLimbFit fit;
    fit.Diameter_px = 400;
    fit.DiameterError_px = 0.2;
    TReadoutInstant instant;
    instant.UT = {2150, 1, 1, 0, 0, 0, 0};
    const auto result = PreciseResult(fit, 4, PreciseEphemeris(4, instant, Greenwich), 3.75, 203);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->EphemerisInsideRange);
}

} // namespace
