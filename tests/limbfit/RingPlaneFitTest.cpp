#include "astro/SaturnRings.h"
#include "limbfit/LimbFit.h"
#include "measure/PreciseFocalLength.h"
#include "tools/synth/SyntheticPlanet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

namespace {

constexpr double GoalMaxError = 0.01; // of the ring diameter
constexpr double CoverageSigmas = 3;
constexpr double SaturnPolarOverEquator = SaturnPolarRadius_km / SaturnEquatorialRadius_km;
constexpr double RingOuterRatio = ARingOuter_km / SaturnEquatorialRadius_km;

// Saturn with its rings open `tilt_deg`, the rings `ringDiameter` pixels across; a haze
// scatters `glowShare` of the light over `glowRadii` globe radii.
struct TRingCase {
    std::string Name;
    double RingDiameter = 0;
    double Tilt_deg = 0;
    double EquatorAngle_deg = 0;
    double Blur = 1;
    int Depth = 8;
    double MoffatBeta = 0;
    double GlowShare = 0;
    double GlowRadii = 0;
    double MaxError = GoalMaxError; // of the ring diameter
    bool Shadows = false;
};

void PrintTo(const TRingCase& c, std::ostream* os) {
    *os << c.Name;
}

TSynthScene RingScene(const TRingCase& c) {
    const double b = c.Tilt_deg * std::numbers::pi / 180;
    TSynthScene s;
    s.EquatorialRadius = c.RingDiameter / 2 / RingOuterRatio;
    s.Width = int(c.RingDiameter + 50);
    s.Height = int(c.RingDiameter * 0.8 + 50);
    s.CenterX = s.Width / 2.0 + 0.37;
    s.CenterY = s.Height / 2.0 - 0.21;
    s.Flattening = 1 - std::hypot(SaturnPolarOverEquator * std::cos(b), std::sin(b));
    s.EquatorAngle_deg = c.EquatorAngle_deg;
    s.Law = TLimbLaw::Atmosphere;
    s.LimbCoefficient = 0.5;
    s.BandContrast = 0.08;
    s.PhaseAngle_deg = 3;
    s.SunDirection_deg = 20;
    s.Rings = true;
    s.RingTilt_deg = c.Tilt_deg;
    s.RingOuterRatio = RingOuterRatio;
    s.BlurSigma = c.Blur;
    s.MoffatBeta = c.MoffatBeta;
    s.GlowShare = c.GlowShare;
    s.GlowSigma = c.GlowRadii * s.EquatorialRadius;
    s.RingShadows = c.Shadows;
    s.Depth = c.Depth;
    s.Channels = 3;
    s.SkyGradientY = 3e-5;
    return s;
}

TLimbModel RingModel(double tilt_deg) {
    TLimbModel model;
    model.Outline = TLimbOutline::Rings;
    model.AxisRatio = std::abs(std::sin(tilt_deg * std::numbers::pi / 180));
    model.RingOuterRatio = RingOuterRatio;
    model.RingZones = SaturnRingZones();
    model.PhaseAngle_deg = 3;
    return model;
}

// The ring system as real nights show it: open wide and turned, small, half open under a
// Moffat blur, nearly edge-on (a line the blur thickens, whose tips alone place the outline),
// under haze and a Moffat blur (whose wings a Gaussian alone reads as rings 0.4-1 % small),
// and with the globe's shadow across them.
class RingPlaneGoal : public testing::TestWithParam<TRingCase> {};

TEST_P(RingPlaneGoal, RingDiameterWithinGoalAndReportedError) {
    const TRingCase& c = GetParam();
    const TSynthScene scene = RingScene(c);
    const double truth = TrueDiameter(scene, true);
    TLimbNoFit why = TLimbNoFit::NoBody;
    const auto fit = FitLimb(RenderSyntheticPlanet(scene), RingModel(c.Tilt_deg), &why);
    ASSERT_TRUE(fit.has_value()) << "no result, reason " << int(why);
    const double error = fit->Diameter_px - truth;
    EXPECT_LE(std::abs(error), c.MaxError * truth)
        << "fitted " << fit->Diameter_px << " px, true " << truth << " px";
    EXPECT_LE(std::abs(error), CoverageSigmas * fit->DiameterError_px)
        << "off by " << error << " px, reported +-" << fit->DiameterError_px;
    EXPECT_NEAR(std::remainder(fit->Angle_deg - c.EquatorAngle_deg, 180), 0, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rendered, RingPlaneGoal,
    testing::Values(TRingCase{"OpenTurned16bit", 180, 27, 30, 2.0, 16, 3.5},
                    TRingCase{"Small95px", 95, 20, -8, 1.6, 8, 2.5},
                    TRingCase{"HalfOpenMoffat", 140, 10, 65, 2.0, 8, 3.0},
                    TRingCase{"EdgeOn2deg", 160, 2, 12, 1.0, 8},
                    TRingCase{"EdgeOnBlurred", 120, 2, -40, 2.0, 16},
                    TRingCase{"HazeMoffat", 80, 27, 35, 2.0, 16, 3.0, 0.1, 0.3, 0.002},
                    TRingCase{"HazeTurned", 120, 18, -70, 2.5, 16, 2.5, 0.15, 0.2, 0.002},
                    TRingCase{"Shadowed", 150, 24, 15, 1.2, 16, 0, 0, 0, 0.002, true}),
    [](const auto& info) { return info.param.Name; });

} // namespace
