#include "measure/PreciseFocalLength.h"

#include "astro/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TLimbFit Fit(double diameter_px, double error_px) {
    TLimbFit fit;
    fit.Diameter_px = diameter_px;
    fit.DiameterError_px = error_px;
    return fit;
}

// The window's worked example (400 px, 3.75 um, 40.0", 203 mm: 7734.9375 with 206265) with
// the exact radian, 206264.806": 400 x 0.00375 x 206264.806 / 40 = 7734.930 mm.
TEST(PreciseFocalLength, WorkedExampleWithItsUncertainty) {
    const auto result = PreciseFocalLength(Fit(400, 0.4), 40.0, 0.001, 3.75, 203);
    ASSERT_TRUE(result.has_value());
    EXPECT_NEAR(result->FocalLength_mm, 7734.930, 1e-3);
    // 0.1 % from the fit and 0.1 % from the ephemeris: sqrt(2) x 7.73 mm.
    EXPECT_NEAR(result->FocalLengthError_mm, 10.939, 1e-3);
    EXPECT_NEAR(result->FocalRatio, 38.1031, 1e-4);
    EXPECT_NEAR(result->Scale_arcsecPerPixel, 0.1, 1e-12);
    SetDecimalSeparator(".");
    EXPECT_EQ(PreciseFocalLengthText(*result),
              "precise FL = 7735 \u00b1 11 mm (F/38.1), 0.1000\"/px");
    SetDecimalSeparator(","); // the user's separator, as in the window's own line
    EXPECT_EQ(PreciseFocalLengthText(*result),
              "precise FL = 7735 \u00b1 11 mm (F/38,1), 0,1000\"/px");
    SetDecimalSeparator(".");
}

// An error that rounds to 0 mm is shown as 1 mm: a standard error of 0 would claim a
// certainty no fit has. 0.5 mm and more round as usual.
TEST(PreciseFocalLength, ErrorIsNeverShownAsZero) {
    SetDecimalSeparator(".");
    const struct {
        double error_mm;
        const char* shown;
    } rows[] = {{0.0, "1"}, {0.004, "1"}, {0.49, "1"}, {1.49, "1"}, {1.5, "2"}, {6.2, "6"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error_mm);
        TPreciseFocalLength result;
        result.FocalLength_mm = 399;
        result.FocalLengthError_mm = row.error_mm;
        result.FocalRatio = 2;
        result.Scale_arcsecPerPixel = 1;
        EXPECT_EQ(PreciseFocalLengthText(result),
                  "precise FL = 399 \u00b1 " + std::string(row.shown) + " mm (F/2.0), 1.0000\"/px");
    }
}

TEST(PreciseFocalLength, RefusesWhatCannotBeAFocalLength) {
    const struct {
        const char* name;
        double diameter, error, arcsec, pixel, aperture;
    } rows[] = {{"no diameter", 0, 0.1, 40, 3.75, 203}, {"no ephemeris", 400, 0.1, 0, 3.75, 203},
                {"no pixel", 400, 0.1, 40, 0, 203},     {"no aperture", 400, 0.1, 40, 3.75, 0},
                {"NaN error", 400, NAN, 40, 3.75, 203}, {"infinite", INFINITY, 0.1, 40, 3.75, 203}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(PreciseFocalLength(Fit(row.diameter, row.error), row.arcsec, 0.001, row.pixel,
                                        row.aperture)
                         .has_value());
    }
}

// A diameter within three standard errors of zero measures nothing: a dim video's fit of
// 0.02 +- 108 px gave "precise FL = 0 +- 4900000 mm". Three errors clear of zero still counts.
TEST(PreciseFocalLength, NoResultForADiameterLostInItsError) {
    const struct {
        double diameter, error;
        bool measures;
    } rows[] = {{400, 0.4, true}, {300.3, 100, true}, {300, 100, false}, {0.02, 108, false},
                {400, INFINITY, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.diameter << " +- " << row.error << " px");
        const TLimbFit fit = Fit(row.diameter, row.error);
        EXPECT_EQ(UnmeasurableFitWord(fit), row.measures ? "" : "too uncertain");
        EXPECT_EQ(PreciseFocalLength(fit, 40, 0.001, 3.75, 203).has_value(), row.measures);
    }
}

// Target indexes of the window's list: 0 the Sun, 1 Mercury, 2 Venus, 3 Mars, 4 Jupiter,
// 5 Saturn's globe, 6 its rings.
TEST(PreciseFocalLength, OutlineOfEachTarget) {
    for (int target = 0; target < 7; ++target) {
        EXPECT_EQ(LimbModelFor(target, 40, 0).BareSurface, target == 1 || target == 3) << target;
        // Jupiter's and Saturn's clouds lie in latitude bands.
        EXPECT_EQ(LimbModelFor(target, 40, 0).Banded, target == 4 || target == 5) << target;
    }
    EXPECT_DOUBLE_EQ(LimbModelFor(3, 40, 0).AxisRatio, 1);
    EXPECT_DOUBLE_EQ(LimbModelFor(3, 40, 0).PhaseAngle_deg, 40);
    EXPECT_NEAR(LimbModelFor(4, 5, 0).AxisRatio, 66854.0 / 71492.0, 1e-12);
    const TLimbModel globe = LimbModelFor(5, 3, 0);
    EXPECT_NEAR(globe.AxisRatio, 54364.0 / 60268.0, 1e-12);  // rings edge-on: the true shape
    EXPECT_NEAR(LimbModelFor(5, 3, 90).AxisRatio, 1, 1e-12); // seen from the pole: round
    EXPECT_GT(globe.RingOuterRatio, globe.RingInnerRatio);
    const TLimbModel rings = LimbModelFor(6, 3, -20);
    EXPECT_EQ(rings.Outline, TLimbOutline::Rings);
    EXPECT_NEAR(rings.AxisRatio, std::sin(20 * 3.14159265358979 / 180), 1e-12);
    // Both Saturn fits draw the ring zones (Cuzzi et al. 2010) in the A ring's outer radii,
    // the globe (IAU 2015) inside them; other bodies have none.
    for (const TLimbModel& saturn : {globe, rings}) {
        const TRingZones& z = saturn.RingZones;
        EXPECT_NEAR(z.ARingInner, 122170.0 / 136775.0, 1e-12);
        EXPECT_NEAR(z.BRingOuter, 117580.0 / 136775.0, 1e-12);
        EXPECT_NEAR(z.BRingInner, 92000.0 / 136775.0, 1e-12);
        EXPECT_NEAR(z.CRingInner, 74658.0 / 136775.0, 1e-12);
        EXPECT_NEAR(z.GlobeEquator, 60268.0 / 136775.0, 1e-12);
        EXPECT_NEAR(z.GlobePolarRatio, 54364.0 / 60268.0, 1e-12);
    }
    EXPECT_EQ(LimbModelFor(4, 5, 0).RingZones.GlobeEquator, 0);
}

TEST(PreciseFocalLength, ApparentDiameterOfWhatThePictureShows) {
    EXPECT_DOUBLE_EQ(FittedApparentDiameter(4, 44.1), 44.1);
    EXPECT_NEAR(FittedApparentDiameter(6, 40.0), 40.0 * 136775.0 / 140390.0, 1e-12);
    EXPECT_NEAR(FittedApparentDiameter(2, 60.0), 60.0 * 6122.0 / 6052.0, 1e-12);
}

TEST(PreciseFocalLength, SaysWhenTheDateIsOutsideTheEphemeris) {
    auto result = PreciseFocalLength(Fit(400, 0.4), 40.0, 0.001, 3.75, 203);
    ASSERT_TRUE(result.has_value());
    result->EphemerisInsideRange = false;
    EXPECT_EQ(PreciseFocalLengthText(*result),
              "precise FL = 7735 \u00b1 11 mm (F/38.1), "
              "0.1000\"/px (date outside the ephemeris's 1900-2100)");
}

} // namespace
