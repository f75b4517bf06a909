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

constexpr double GoalMaxError = 0.01; // of the equatorial diameter
constexpr double CoverageSigmas = 3;
constexpr double SaturnPolarOverEquator = SaturnPolarRadius_km / SaturnEquatorialRadius_km;
constexpr double RingOuterRatio = ARingOuter_km / SaturnEquatorialRadius_km;
constexpr double RingInnerRatio = CRingInner_km / SaturnEquatorialRadius_km;

// Saturn's globe `globeDiameter` pixels across with its rings open `tilt_deg`, their light
// `ringShare` times the usual, its centre at `peak` of the full scale (above 1: clipped), the
// seeing of the Moffat kind for a `moffatBeta` above 0.
struct TGlobeCase {
    std::string Name;
    double GlobeDiameter = 0;
    double Tilt_deg = 0;
    double EquatorAngle_deg = 0;
    double Blur = 1;
    double RingShare = 1;
    double Peak = 0.8;
    double MoffatBeta = 0;
    double SharpenAmount = 0;
    double MaxError = GoalMaxError; // of the equatorial diameter
    bool Shadows = false;
};

void PrintTo(const TGlobeCase& c, std::ostream* os) {
    *os << c.Name;
}

double AxisRatio(double tilt_deg) {
    const double b = tilt_deg * std::numbers::pi / 180;
    return std::hypot(SaturnPolarOverEquator * std::cos(b), std::sin(b));
}

TSynthScene GlobeScene(const TGlobeCase& c) {
    TSynthScene s;
    s.EquatorialRadius = c.GlobeDiameter / 2;
    s.Width = int(c.GlobeDiameter * RingOuterRatio + 50);
    s.Height = int(c.GlobeDiameter * 1.6 + 50);
    s.CenterX = s.Width / 2.0 - 0.29;
    s.CenterY = s.Height / 2.0 + 0.43;
    s.Flattening = 1 - AxisRatio(c.Tilt_deg);
    s.EquatorAngle_deg = c.EquatorAngle_deg;
    s.Law = TLimbLaw::Atmosphere;
    s.LimbCoefficient = 0.5;
    s.BandContrast = 0.08;
    s.PhaseAngle_deg = 4;
    s.SunDirection_deg = c.EquatorAngle_deg + 70;
    s.Rings = true;
    s.RingTilt_deg = c.Tilt_deg;
    s.RingOuterRatio = RingOuterRatio;
    s.RingShare = c.RingShare;
    s.BlurSigma = c.Blur;
    s.Peak = c.Peak;
    s.MoffatBeta = c.MoffatBeta;
    s.SharpenAmount = c.SharpenAmount;
    s.SharpenSigma = 1.5 * c.Blur;
    s.RingShadows = c.Shadows;
    s.Depth = 16;
    s.Channels = 3;
    s.SkyGradientX = -2e-5;
    return s;
}

TLimbModel GlobeModel(double tilt_deg) {
    TLimbModel model;
    model.AxisRatio = AxisRatio(tilt_deg);
    model.PhaseAngle_deg = 4;
    model.RingOuterRatio = RingOuterRatio;
    model.RingInnerRatio = RingInnerRatio;
    model.RingZones = SaturnRingZones();
    model.RingAxisRatio = std::abs(std::sin(tilt_deg * std::numbers::pi / 180));
    return model;
}

// The globe with the rings open, at several camera angles and sizes, and beside rings too
// faint for the coarse outline: rings that cross and hide its limb leave few limb points, or
// pull an ellipse inside the globe. A globe clipped over the band about its limb, and small
// sharpened ones (their rim and moat pull the limb in 0.3-0.5 %), are held by the rings' outer
// edge, which keeps their scale; beside rings seen edge-on, which hold it loosely, a sharpened
// globe must still lie within three stated sigmas. The shadows of the globe on the rings and
// of the rings on the globe must leave it within 0.2 %.
class SaturnGlobeGoal : public testing::TestWithParam<TGlobeCase> {};

TEST_P(SaturnGlobeGoal, EquatorWithinGoalAndReportedError) {
    const TGlobeCase& c = GetParam();
    const TSynthScene scene = GlobeScene(c);
    const double truth = TrueDiameter(scene, false);
    TLimbNoFit why = TLimbNoFit::NoBody;
    const auto fit = FitLimb(RenderSyntheticPlanet(scene), GlobeModel(c.Tilt_deg), &why);
    ASSERT_TRUE(fit.has_value()) << "no result, reason " << int(why);
    const double error = fit->Diameter_px - truth;
    EXPECT_LE(std::abs(error), c.MaxError * truth)
        << "fitted " << fit->Diameter_px << " px, true " << truth << " px";
    EXPECT_LE(std::abs(error), CoverageSigmas * fit->DiameterError_px)
        << "off by " << error << " px, reported +-" << fit->DiameterError_px;
}

INSTANTIATE_TEST_SUITE_P(
    Rendered, SaturnGlobeGoal,
    testing::Values(TGlobeCase{"Open18At96px", 96, 18, 0}, TGlobeCase{"Open18Turned", 96, 18, 57},
                    TGlobeCase{"Open18At144px", 144, 18, -33},
                    TGlobeCase{"Open18At384px", 384, 18, 20, 2.0},
                    TGlobeCase{"Open27Blurred", 80, 27, 100, 2.5},
                    TGlobeCase{"FaintRings", 96, 18, 10, 1.0, 0.1},
                    TGlobeCase{"Clipped", 96, 18, 40, 1.5, 1.0, 2.0},
                    TGlobeCase{"ClippedMoffat", 70, 27, -65, 2.0, 1.0, 2.8, 3.0},
                    TGlobeCase{"SharpenedSmall", 50, 18, 25, 1.5, 1.0, 0.8, 0, 0.8, 0.002},
                    TGlobeCase{"SharpenedMoffat", 64, 27, -20, 2.0, 1.0, 0.8, 3.0, 0.6, 0.002},
                    TGlobeCase{"SharpenedEdgeOnSmall", 50, 3, -15, 1.8, 1.0, 0.7, 0, 1.0},
                    TGlobeCase{"Shadowed", 90, 24, 35, 1.2, 1.0, 0.8, 0, 0, 0.002, true}),
    [](const auto& info) { return info.param.Name; });

} // namespace
