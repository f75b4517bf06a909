#include "limbfit/LimbFit.h"
#include "support/DiskScene.h"
#include "tools/synth/SyntheticPlanet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Mercury and Venus past quadrature, small or under a bright sky: their bright limb is
// measured where the crescent is wide enough for the profiles, and otherwise the fit names
// the crescent as its reason.
struct TCrescentCase {
    std::string Name;
    double Radius_px, Blur_px, Phase_deg;
    bool Bare;      // Mercury's bare surface, else Venus's clouds
    int Depth;      // bits
    double Sky;     // of the full scale
    double Across;  // the sky's change across the frame, of the full scale
    double Glow;    // share of the light scattered by haze
    double Sharpen; // unsharp mask's amount
    bool Measured;  // else no result, as a thin crescent
};

void PrintTo(const TCrescentCase& c, std::ostream* os) {
    *os << c.Name;
}

constexpr double CoverageSigmas = 3;
// A crescent's terminator fading within its profiles pulls it in by more than the goal's
// 0.5 %; 1 % bounds the crescents below.
constexpr double CrescentMaxError = 0.01;

TSynthScene CrescentScene(const TCrescentCase& c) {
    TSynthScene s = OffGridDiskScene(c.Radius_px, c.Blur_px, c.Depth, 1);
    s.PhaseAngle_deg = c.Phase_deg;
    s.SunDirection_deg = 35;
    s.LimbCoefficient = c.Bare ? 0.8 : 0.7;
    s.SkyLevel = c.Sky;
    const double slope = c.Across / std::max(s.Width, s.Height);
    s.SkyGradientX = slope * std::cos(2.0);
    s.SkyGradientY = slope * std::sin(2.0);
    s.Peak = std::min(0.6, 0.85 - c.Sky);
    s.GlowShare = c.Glow;
    s.GlowSigma = 0.3 * c.Radius_px;
    s.SharpenAmount = c.Sharpen;
    s.SharpenSigma = 2 * std::max(c.Blur_px, 1.0);
    return s;
}

class LimbCrescent : public testing::TestWithParam<TCrescentCase> {};

TEST_P(LimbCrescent, MeasuredWithinItsErrorOrNamedThin) {
    const TCrescentCase& c = GetParam();
    const TSynthScene scene = CrescentScene(c);
    TLimbModel model;
    model.BareSurface = c.Bare;
    model.PhaseAngle_deg = c.Phase_deg;
    TLimbNoFit why = TLimbNoFit::NoBody;
    const auto fit = FitLimb(RenderSyntheticPlanet(scene), model, &why);
    if (!c.Measured) {
        EXPECT_FALSE(fit.has_value())
            << c.Name << ": fitted " << (fit ? fit->Diameter_px : 0.0) << " px";
        EXPECT_EQ(why, TLimbNoFit::ThinCrescent) << c.Name;
        return;
    }
    ASSERT_TRUE(fit.has_value()) << c.Name << ": no result, reason " << int(why);
    const double truth = TrueDiameter(scene, false);
    const double error = fit->Diameter_px - truth;
    EXPECT_LE(std::abs(error), CrescentMaxError * truth)
        << c.Name << ": fitted " << fit->Diameter_px << " px, true " << truth << " px";
    EXPECT_LE(std::abs(error), CoverageSigmas * fit->DiameterError_px)
        << c.Name << ": off by " << error << " px, reported +-" << fit->DiameterError_px;
}

INSTANTIATE_TEST_SUITE_P(
    Rendered, LimbCrescent,
    testing::Values(
        // Too few normals at 2 px spacing around a small disk, however long its bright limb.
        TCrescentCase{"SmallMercuryHalfLit", 23.5, 0.5, 94, true, 8, 0.15, 0.06, 0, 0, true},
        TCrescentCase{"SmallVenusGibbousCrescent", 21, 0.8, 104, false, 16, 0.02, 0, 0, 0, true},
        // Narrower than the profiles' reach.
        TCrescentCase{"MercuryCrescentNarrowerThanTheBlur", 18, 2.3, 131, true, 8, 0.01, 0, 0, 0.5,
                      false}),
    [](const auto& info) { return info.param.Name; });

// Pictures of the accuracy command's seeded sets, as it draws them.
struct TRecorded {
    const char* Name;
    int Width, Height, Depth, Channels;
    double CenterX, CenterY, Radius_px, EquatorAngle_deg;
    TLimbLaw Law;
    double Coefficient, Phase_deg, Sun_deg, Blur_px, MoffatBeta, Glow, GlowSigma_px, Sharpen,
        SharpenSigma_px, Dispersion_px, DispersionAngle_deg;
    int JpegQuality;
    double Peak, Sky, SkyGradientX, SkyGradientY, ReadNoise, ShotNoise;
    std::uint32_t Seed;
    bool Bare;
};

TSynthScene SceneOf(const TRecorded& r) {
    TSynthScene s;
    s.Width = r.Width;
    s.Height = r.Height;
    s.Depth = r.Depth;
    s.Channels = r.Channels;
    s.CenterX = r.CenterX;
    s.CenterY = r.CenterY;
    s.EquatorialRadius = r.Radius_px;
    s.EquatorAngle_deg = r.EquatorAngle_deg;
    s.Law = r.Law;
    s.LimbCoefficient = r.Coefficient;
    s.PhaseAngle_deg = r.Phase_deg;
    s.SunDirection_deg = r.Sun_deg;
    s.BlurSigma = r.Blur_px;
    s.MoffatBeta = r.MoffatBeta;
    s.GlowShare = r.Glow;
    s.GlowSigma = r.GlowSigma_px;
    s.SharpenAmount = r.Sharpen;
    s.SharpenSigma = r.SharpenSigma_px;
    s.DispersionShift_px = r.Dispersion_px;
    s.DispersionAngle_deg = r.DispersionAngle_deg;
    s.JpegQuality = r.JpegQuality;
    s.Peak = r.Peak;
    s.SkyLevel = r.Sky;
    s.SkyGradientX = r.SkyGradientX;
    s.SkyGradientY = r.SkyGradientY;
    s.ReadNoise = r.ReadNoise;
    s.ShotNoise = r.ShotNoise;
    s.Seed = r.Seed;
    return s;
}

std::optional<TLimbFit> FitRecorded(const TRecorded& r, TLimbNoFit& why) {
    TLimbModel model;
    model.BareSurface = r.Bare;
    model.PhaseAngle_deg = r.Phase_deg;
    return FitLimb(RenderSyntheticPlanet(SceneOf(r)), model, &why);
}

// Venus crescents whose coarse outline lies off the disk's centre towards the Sun, so far that
// the seed rays' window began outside the bright limb (--seed 7: in twilight and haze; in haze
// under Moffat seeing). They gave 'thin crescent' from a first fit that missed the limb.
TEST(LimbCrescent, CoarseOutlineOffTheCentreStillFindsTheLimb) {
    for (const TRecorded& r : {TRecorded{"VenusTwilightHaze",
                                         197,
                                         191,
                                         16,
                                         1,
                                         113.057,
                                         102.28,
                                         68.639,
                                         -23.243,
                                         TLimbLaw::Minnaert,
                                         0.762,
                                         131.48,
                                         -52.249,
                                         1.182,
                                         3.626,
                                         0.113,
                                         24.545,
                                         0,
                                         0,
                                         0,
                                         90,
                                         0,
                                         0.269,
                                         0.1482,
                                         -0.000499,
                                         -0.000494,
                                         0.0061,
                                         0.0034,
                                         1552480685u,
                                         false},
                               TRecorded{"VenusHazeMoffat",
                                         224,
                                         238,
                                         16,
                                         3,
                                         117.955,
                                         104.169,
                                         85.36,
                                         63.601,
                                         TLimbLaw::Minnaert,
                                         0.862,
                                         145.524,
                                         14.06,
                                         2.091,
                                         4.146,
                                         0.092,
                                         29.343,
                                         0,
                                         0,
                                         0,
                                         90,
                                         0,
                                         0.342,
                                         0.06,
                                         -2.93e-5,
                                         -2.71e-5,
                                         0.0015,
                                         0.0051,
                                         2700096631u,
                                         false}}) {
        SCOPED_TRACE(r.Name);
        TLimbNoFit why = TLimbNoFit::NoBody;
        const auto fit = FitRecorded(r, why);
        ASSERT_TRUE(fit.has_value()) << "no result, reason " << int(why);
        const double truth = TrueDiameter(SceneOf(r), false);
        const double error = fit->Diameter_px - truth;
        EXPECT_LE(std::abs(error), CrescentMaxError * truth)
            << "fitted " << fit->Diameter_px << " px, true " << truth << " px";
        EXPECT_LE(std::abs(error), CoverageSigmas * fit->DiameterError_px)
            << "off by " << error << " px, reported +-" << fit->DiameterError_px;
    }
}

// Crescents whose bright limb, blurred and sharpened, or in a JPEG under a bright sky, holds
// the size to no better than 2 % (--seed 7 and 1234). Measured, they read 10 % and 1.3 % large
// at 4.9 % and 4.5 % standard error.
TEST(LimbCrescent, StandardErrorPastTwoPercentNamedThin) {
    for (const TRecorded& r : {TRecorded{"MercurySharpenedDispersed",
                                         150,
                                         129,
                                         8,
                                         3,
                                         63.206,
                                         73.205,
                                         30.516,
                                         -40.263,
                                         TLimbLaw::LunarLambert,
                                         0.928,
                                         124.551,
                                         158.604,
                                         2.318,
                                         0,
                                         0,
                                         0,
                                         0.336,
                                         3.205,
                                         0.302,
                                         54.046,
                                         0,
                                         0.661,
                                         0.012,
                                         -1.6e-5,
                                         1.96e-5,
                                         0.0042,
                                         0.0039,
                                         2155244181u,
                                         true},
                               TRecorded{"VenusTwilightJpeg",
                                         118,
                                         150,
                                         8,
                                         1,
                                         50.463,
                                         87.047,
                                         34.25,
                                         74.234,
                                         TLimbLaw::LunarLambert,
                                         0.829,
                                         131.342,
                                         38.403,
                                         1.864,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         90,
                                         86,
                                         0.612,
                                         0.2384,
                                         -0.000224,
                                         0.00031,
                                         0.0047,
                                         0.0046,
                                         670816344u,
                                         false}}) {
        SCOPED_TRACE(r.Name);
        TLimbNoFit why = TLimbNoFit::NoBody;
        const auto fit = FitRecorded(r, why);
        EXPECT_FALSE(fit.has_value())
            << "fitted " << fit->Diameter_px << " +- " << fit->DiameterError_px << " px, true "
            << TrueDiameter(SceneOf(r), false) << " px";
        EXPECT_EQ(why, TLimbNoFit::ThinCrescent);
    }
}

} // namespace
