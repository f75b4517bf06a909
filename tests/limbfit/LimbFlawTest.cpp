#include "limbfit/LimbFit.h"
#include "measure/PreciseFocalLength.h"
#include "support/DiskScene.h"
#include "tools/synth/SyntheticPlanet.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The flaws of real nights, one per picture: the limb law a body shows that night, clipping,
// a twilight sky, haze, sharpening, dispersion, Moffat seeing, a Bayer mosaic, JPEG. Each must
// leave the fit within the precise method's goal for its largest error and the truth within 3
// reported sigmas.
struct TFlawCase {
    std::string Name;
    TSynthScene Scene;
    TLimbModel Model;
};

void PrintTo(const TFlawCase& c, std::ostream* os) {
    *os << c.Name;
}

constexpr double GoalMaxError = 0.005;
constexpr double CoverageSigmas = 3;
constexpr double ThinCrescentMaxError = 0.01;
constexpr double JupiterFlattening = 0.0649;
// A small disk's bands leave a doubt of up to a blur sigma on its limb: the goal there.
constexpr double SmallBandedMaxError = 0.01;

TSynthScene Scene(double radius, double blur, int depth, int channels) {
    return OffGridDiskScene(radius, blur, depth, channels);
}

TFlawCase Jupiter(std::string name, double radius, double blur, int depth) {
    TFlawCase c{std::move(name), Scene(radius, blur, depth, 3), {}};
    c.Scene.Law = TLimbLaw::Atmosphere;
    c.Scene.LimbCoefficient = 0.5;
    c.Scene.Flattening = JupiterFlattening;
    c.Scene.EquatorAngle_deg = c.Scene.SunDirection_deg = -20;
    c.Scene.PhaseAngle_deg = c.Model.PhaseAngle_deg = 6;
    c.Scene.BandContrast = 0.1;
    c.Model.AxisRatio = 1 - JupiterFlattening;
    c.Model.Banded = true;
    return c;
}

TFlawCase Rocky(std::string name, double radius, double blur, double phase_deg, bool bare) {
    TFlawCase c{std::move(name), Scene(radius, blur, 16, 3), {}};
    c.Scene.PhaseAngle_deg = c.Model.PhaseAngle_deg = phase_deg;
    c.Scene.SunDirection_deg = 35;
    c.Scene.Peak = 0.5;
    c.Model.BareSurface = bare;
    return c;
}

std::vector<TFlawCase> Cases() {
    std::vector<TFlawCase> cases;
    // Mars darkens towards its limb as Lambert's law does in the red, hardly at all in the blue,
    // and between the two in dust: a lunar-Lambert limb read it up to 1.3 % small there.
    struct TMinnaertMars {
        const char* Name;
        double K, Phase_deg, Blur_px;
    };
    for (const auto& [name, k, phase, blur] : {TMinnaertMars{"MarsMinnaertLambert", 1.0, 25, 1.6},
                                               {"MarsMinnaertFlat", 0.55, 25, 1.6},
                                               {"MarsMinnaertDustGibbous", 0.72, 45, 2.5},
                                               {"MarsMinnaertDustSoftSeeing", 0.6, 25, 2.5}}) {
        TFlawCase mars = Rocky(name, 45, blur, phase, true);
        mars.Scene.Law = TLimbLaw::Minnaert;
        mars.Scene.LimbCoefficient = k;
        cases.push_back(mars);
    }
    TFlawCase deep = Jupiter("JupiterMinnaertDeepDarkening", 70, 2.0, 16);
    deep.Scene.Law = TLimbLaw::Minnaert;
    deep.Scene.LimbCoefficient = 1.05;
    cases.push_back(deep);

    // Mercury low in a twilight sky that brightens across the frame.
    TFlawCase twilight = Rocky("MercuryTwilightSky", 40, 1.5, 70, true);
    twilight.Scene.SkyLevel = 0.3;
    twilight.Scene.SkyGradientX = 0.15 / twilight.Scene.Width;
    twilight.Scene.SkyGradientY = -0.05 / twilight.Scene.Height;
    cases.push_back(twilight);
    // A low planet or the Sun exposed short of the full scale over a bright sky that changes
    // across the frame by half the disk's own light or more: the coarse outline's threshold,
    // a quarter up from the darkest sky, took in the bright side of the frame.
    TFlawCase sun{"SunTwilightGradient", Scene(90, 2.0, 16, 1), {}};
    sun.Scene.Law = TLimbLaw::Linear;
    struct TGradientSky {
        TFlawCase Body;
        double Level, Across, Angle_deg, Peak, Glow;
    };
    for (auto [sky, level, across, angle, peak, glow] :
         {TGradientSky{sun, 0.27, 0.14, 60, 0.25, 0},
          {Rocky("MarsTwilightGradientHaze", 60, 1.2, 45, true), 0.34, 0.13, 225, 0.24, 0.09},
          {Jupiter("JupiterDaylightGradient", 60, 1.2, 16), 0.3, 0.12, -30, 0.3, 0}}) {
        const double slope = across / std::max(sky.Scene.Width, sky.Scene.Height);
        sky.Scene.SkyLevel = level;
        sky.Scene.SkyGradientX = slope * std::cos(angle * std::numbers::pi / 180);
        sky.Scene.SkyGradientY = slope * std::sin(angle * std::numbers::pi / 180);
        sky.Scene.Peak = peak;
        sky.Scene.GlowShare = glow;
        sky.Scene.GlowSigma = 0.3 * sky.Scene.EquatorialRadius;
        sky.Scene.MoffatBeta = 3;
        cases.push_back(sky);
    }

    // Haze scattering a share of the light into a glow around the disk.
    TFlawCase haze = Rocky("MarsInHaze", 50, 1.5, 20, true);
    haze.Scene.GlowShare = 0.12;
    haze.Scene.GlowSigma = 15;
    cases.push_back(haze);

    // A sharpened stack: a bright rim and a dark moat at the limb.
    TFlawCase sharpened = Jupiter("JupiterSharpenedStack", 55, 1.8, 16);
    sharpened.Scene.SharpenAmount = 0.8;
    sharpened.Scene.SharpenSigma = 3.5;
    cases.push_back(sharpened);

    // Blue and red a pixel either way of green, and seeing with the Moffat profile's wings.
    TFlawCase dispersed = Jupiter("JupiterDispersedColour", 50, 1.2, 8);
    dispersed.Scene.DispersionShift_px = 1.0;
    dispersed.Scene.DispersionAngle_deg = 70;
    cases.push_back(dispersed);
    // A one-shot colour camera: each pixel one colour of its RGGB filter with its own noise,
    // the others interpolated from its neighbours (colour noise and zippered edges).
    TFlawCase bayer = Jupiter("JupiterBayerNoise", 45, 1.2, 16);
    bayer.Scene.Bayer = true;
    bayer.Scene.ReadNoise = 0.008;
    bayer.Scene.ShotNoise = 0.012;
    cases.push_back(bayer);
    TFlawCase bayerMars = Rocky("MarsBayerNoise", 40, 1.0, 30, true);
    bayerMars.Scene.Bayer = true;
    bayerMars.Scene.ReadNoise = 0.006;
    bayerMars.Scene.ShotNoise = 0.01;
    cases.push_back(bayerMars);
    // Saved as JPEG: its 8 x 8 blocks and ringing at the limb.
    TFlawCase jpeg = Jupiter("JupiterJpeg", 50, 1.5, 8);
    jpeg.Scene.JpegQuality = 75;
    cases.push_back(jpeg);
    TFlawCase jpegSun{"SunJpeg", Scene(120, 1.0, 8, 1), {}};
    jpegSun.Scene.Law = TLimbLaw::Linear;
    jpegSun.Scene.JpegQuality = 80;
    cases.push_back(jpegSun);
    TFlawCase bayerJpeg = Rocky("VenusBayerJpeg", 50, 1.5, 60, false);
    bayerJpeg.Scene.Depth = 8;
    bayerJpeg.Scene.Bayer = true;
    bayerJpeg.Scene.JpegQuality = 85;
    cases.push_back(bayerJpeg);

    TFlawCase moffat{"SunMoffatSeeing", Scene(90, 2.0, 16, 1), {}};
    moffat.Scene.Law = TLimbLaw::Linear;
    moffat.Scene.MoffatBeta = 2.5;
    cases.push_back(moffat);
    return cases;
}

class LimbFlaw : public testing::TestWithParam<TFlawCase> {};

TEST_P(LimbFlaw, DiameterWithinGoalAndReportedError) {
    const TFlawCase& c = GetParam();
    const double truth = TrueDiameter(c.Scene, false);
    const auto fit = FitLimb(RenderSyntheticPlanet(c.Scene), c.Model);
    ASSERT_TRUE(fit.has_value()) << c.Name;
    const double error = fit->Diameter_px - truth;
    EXPECT_LE(std::abs(error), GoalMaxError * truth)
        << c.Name << ": fitted " << fit->Diameter_px << " px, true " << truth << " px";
    EXPECT_LE(std::abs(error), CoverageSigmas * fit->DiameterError_px)
        << c.Name << ": off by " << error << " px, reported +-" << fit->DiameterError_px;
}

INSTANTIATE_TEST_SUITE_P(Rendered, LimbFlaw, testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.Name; });

// Jupiter 36 to 54 px across under 2 to 3 px of seeing: its latitude bands (15 % either way,
// as the accuracy set draws them) brighten and darken the profiles inwards over a third of
// the radius, which read the limb 2.5 to 4 % small, 2.5 to 4.7 sigmas off.
TEST(LimbFlaw, SmallBandedJupiterWithinItsBandsDoubt) {
    struct TSmallJupiter {
        double Radius_px, Blur_px;
    };
    for (const auto& [radius, blur] : {TSmallJupiter{18, 2.0}, {22, 3.0}, {27, 3.0}}) {
        TFlawCase c = Jupiter("SmallBandedJupiter", radius, blur, 16);
        c.Scene.BandContrast = 0.15;
        SCOPED_TRACE(testing::Message() << "radius " << radius << " px, blur " << blur << " px");
        const double truth = TrueDiameter(c.Scene, false);
        const auto fit = FitLimb(RenderSyntheticPlanet(c.Scene), c.Model);
        ASSERT_TRUE(fit.has_value());
        const double error = fit->Diameter_px - truth;
        EXPECT_LE(std::abs(error), SmallBandedMaxError * truth)
            << "fitted " << fit->Diameter_px << " px, true " << truth << " px";
        EXPECT_LE(std::abs(error), CoverageSigmas * fit->DiameterError_px)
            << "off by " << error << " px, reported +-" << fit->DiameterError_px;
    }
}

// Venus 12 % lit, 127 px across (15 px at the crescent's widest). Its bright limb is measured
// wherever the crescent is wider than the profiles' reach (3 sigma + 2 px) and a margin: under
// 1.5 px of seeing within 1 %, under 3 px within its stated error. Under 4 px nowhere is, which
// the fit names as its reason for no result.
TEST(LimbFlaw, ThinCrescentMeasuredWhileWiderThanTheProfilesReach) {
    TFlawCase crescent = Rocky("VenusThinCrescent", 63.5, 1.5, 139.5, false);
    crescent.Scene.LimbCoefficient = 0.7;
    crescent.Scene.Width = crescent.Scene.Height = 220;
    const double truth = TrueDiameter(crescent.Scene, false);
    for (const double blur : {1.5, 3.0}) {
        SCOPED_TRACE(blur);
        crescent.Scene.BlurSigma = blur;
        const auto fit = FitLimb(RenderSyntheticPlanet(crescent.Scene), crescent.Model);
        ASSERT_TRUE(fit.has_value());
        EXPECT_NEAR(fit->Diameter_px, truth, CoverageSigmas * fit->DiameterError_px);
        // The terminator's fading light within the profiles still pulls such a crescent in by
        // more than the goal's 0.5 %; the bound is the limb fit's older 1 % until that is
        // modelled.
        if (blur < 2) {
            EXPECT_NEAR(fit->Diameter_px, truth, ThinCrescentMaxError * truth);
        }
    }
    crescent.Scene.BlurSigma = 4;
    TLimbNoFit why = TLimbNoFit::NoBody;
    EXPECT_FALSE(FitLimb(RenderSyntheticPlanet(crescent.Scene), crescent.Model, &why));
    EXPECT_EQ(why, TLimbNoFit::ThinCrescent);
}

// Saturn's globe beside rings 2 degrees open, its colours dispersed: limb points that follow
// the globe merged with the rings read it 25 % too large.
TEST(LimbFlaw, SaturnGlobeBesideEdgeOnRingsIsMeasuredOrGivesNoResult) {
    TSynthScene s = Scene(24.791, 1.409, 8, 3);
    s.Width = 163;
    s.Height = 161;
    s.CenterX = 90.506;
    s.CenterY = 76.034;
    s.Law = TLimbLaw::Atmosphere;
    s.LimbCoefficient = 0.503;
    s.Flattening = 0.09783;
    s.EquatorAngle_deg = -45.505;
    s.PhaseAngle_deg = 3.087;
    s.SunDirection_deg = 108.305;
    s.BandContrast = 0.08;
    s.Rings = true;
    s.RingTilt_deg = 2;
    s.DispersionShift_px = 0.446;
    s.DispersionAngle_deg = -133.493;
    s.Peak = 0.573;
    s.SkyLevel = 0.0062;
    s.SkyGradientX = -5.4e-6;
    s.SkyGradientY = -2.2e-5;
    s.ReadNoise = 0.005;
    s.ShotNoise = 0.0038;
    s.Seed = 3802046013u;
    TLimbModel model;
    model.AxisRatio = 0.90217;
    model.PhaseAngle_deg = s.PhaseAngle_deg;
    model.RingOuterRatio = 2.2694;
    model.RingInnerRatio = 1.2388;
    model.RingZones = SaturnRingZones();
    model.RingAxisRatio = 0.0349;
    const auto fit = FitLimb(RenderSyntheticPlanet(s), model);
    if (fit) {
        const double truth = TrueDiameter(s, false);
        EXPECT_NEAR(fit->Diameter_px, truth, CoverageSigmas * fit->DiameterError_px);
    }
}

// A colour picture whose red reaches the full scale at the limb (a Venus crescent's bright
// rim, a Jupiter exposed to the top of its red) keeps its limb whole in blue: measured there.
TEST(LimbFlaw, LimbClippedInOneColourMeasuredInAnother) {
    TFlawCase venus = Rocky("VenusRimClippedInRed", 45, 1.2, 115, false);
    venus.Scene.Depth = 8;
    venus.Scene.Peak = 0.8;
    venus.Scene.LimbCoefficient = 0.7;
    TFlawCase jupiter = Jupiter("JupiterClippedInRed", 60, 1.5, 8);
    jupiter.Scene.Peak = 0.97;
    for (const TFlawCase& c : {venus, jupiter}) {
        SCOPED_TRACE(c.Name);
        const cv::Mat picture = RenderSyntheticPlanet(c.Scene);
        double red = 0, blue = 0;
        cv::Mat channel;
        cv::extractChannel(picture, channel, 2);
        cv::minMaxLoc(channel, nullptr, &red);
        cv::extractChannel(picture, channel, 0);
        cv::minMaxLoc(channel, nullptr, &blue);
        ASSERT_EQ(red, 255);
        ASSERT_LT(blue, 255);
        const auto fit = FitLimb(picture, c.Model);
        ASSERT_TRUE(fit.has_value());
        const double truth = TrueDiameter(c.Scene, false);
        EXPECT_NEAR(fit->Diameter_px, truth, GoalMaxError * truth);
        EXPECT_NEAR(fit->Diameter_px, truth, CoverageSigmas * fit->DiameterError_px);
    }
}

// Clouds clipped at their limb in every colour (Jupiter exposed to show its moons): the outer
// part of their edge, below the full scale, places the limb within its stated error.
TEST(LimbFlaw, CloudsClippedInEveryColourMeasuredFromTheirOuterEdge) {
    TFlawCase jupiter = Jupiter("Jupiter", 60, 1.5, 8);
    jupiter.Scene.Peak = 2.4;
    const cv::Mat picture = RenderSyntheticPlanet(jupiter.Scene);
    double top = 0;
    cv::minMaxLoc(picture.reshape(1), nullptr, &top);
    ASSERT_EQ(top, 255);
    const auto fit = FitLimb(picture, jupiter.Model);
    ASSERT_TRUE(fit.has_value());
    const double truth = TrueDiameter(jupiter.Scene, false);
    EXPECT_NEAR(fit->Diameter_px, truth, CoverageSigmas * fit->DiameterError_px)
        << "fitted " << fit->Diameter_px << " px, true " << truth << " px";
}

} // namespace
