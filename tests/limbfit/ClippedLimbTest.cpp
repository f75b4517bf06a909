#include "limbfit/clipped/ClippedLimb.h"
#include "limbfit/LimbFit.h"
#include "support/DiskScene.h"
#include "tools/synth/SyntheticPlanet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <vector>

namespace {

constexpr double JupiterFlattening = 0.0649;
constexpr double CoverageSigmas = 3;
// The largest standard error a clipped limb is reported with (of the diameter, LimbFit.cpp).
constexpr double ClippedMaximumError = 0.015;

// A disk exposed past the full scale in every colour, on a dark sky.
struct TClippedDisk {
    const char* Name;
    bool Jupiter;
    double Radius_px, Blur_px, MoffatBeta, Peak;
    TLimbLaw Law;
    double LimbCoefficient;
    int Channels;
};

void PrintTo(const TClippedDisk& c, std::ostream* os) {
    *os << c.Name;
}

TSynthScene SceneOf(const TClippedDisk& c) {
    TSynthScene s = OffGridDiskScene(c.Radius_px, c.Blur_px, 16, c.Channels);
    s.MoffatBeta = c.MoffatBeta;
    s.Peak = c.Peak;
    s.Law = c.Law;
    s.LimbCoefficient = c.LimbCoefficient;
    s.SunDirection_deg = s.EquatorAngle_deg = -20;
    if (c.Jupiter) {
        s.Flattening = JupiterFlattening;
        s.BandContrast = 0.1;
        s.PhaseAngle_deg = 6;
    }
    return s;
}

TLimbModel ModelOf(const TClippedDisk& c) {
    TLimbModel m;
    if (c.Jupiter) {
        m.AxisRatio = 1 - JupiterFlattening;
        m.PhaseAngle_deg = 6;
    }
    return m;
}

// Disks clipped at the full scale over the limb itself: their edge's outer part, below the
// full scale, must place the limb within the standard error it states.
class ClippedDiskMeasured : public testing::TestWithParam<TClippedDisk> {};

TEST_P(ClippedDiskMeasured, WithinThreeStatedSigmas) {
    const TClippedDisk& c = GetParam();
    const TSynthScene scene = SceneOf(c);
    const double truth = TrueDiameter(scene, false);
    TLimbNoFit why = TLimbNoFit::NoBody;
    const auto fit = FitLimb(RenderSyntheticPlanet(scene), ModelOf(c), &why);
    ASSERT_TRUE(fit.has_value()) << c.Name << ": no result, reason " << int(why);
    const double error = fit->Diameter_px - truth;
    EXPECT_LE(std::abs(error), CoverageSigmas * fit->DiameterError_px)
        << c.Name << ": fitted " << fit->Diameter_px << " px, true " << truth << " px, +-"
        << fit->DiameterError_px;
    EXPECT_LE(fit->DiameterError_px, ClippedMaximumError * fit->Diameter_px) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Rendered, ClippedDiskMeasured,
                         testing::Values(TClippedDisk{"Jupiter2xMoffat", true, 80, 1.2, 3.5, 2.0,
                                                      TLimbLaw::Atmosphere, 0.5, 3},
                                         TClippedDisk{"JupiterLarge2xMoffat", true, 100, 1.2, 3,
                                                      2.0, TLimbLaw::Atmosphere, 0.5, 3},
                                         TClippedDisk{"VenusGrey2xMoffat", false, 90, 1.2, 3, 2.0,
                                                      TLimbLaw::Minnaert, 0.75, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Limbs darkened strongly under sharp seeing, clipped from a few sigmas inside the limb over
// most of the disk: a limb model that takes their plateau for the disk's level reads them
// 0.7 to 1.2 % small, at 4 to 9 stated sigmas.
INSTANTIATE_TEST_SUITE_P(DarkLimbs, ClippedDiskMeasured,
                         testing::Values(TClippedDisk{"VenusDarkLimb3x", false, 60, 0.5, 3, 3.0,
                                                      TLimbLaw::Minnaert, 1.05, 3},
                                         TClippedDisk{"VenusLargeDarkLimb3x", false, 90, 0.8, 3,
                                                      3.0, TLimbLaw::Minnaert, 1.0, 3},
                                         TClippedDisk{"JupiterDarkLimbGaussian3x", true, 60, 0.7, 0,
                                                      3.0, TLimbLaw::Minnaert, 1.05, 3}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Where the blur is wide against the disk, or the law cannot be told from the edge's foot,
// the part left below the full scale cannot place the limb closer than the largest error a
// clipped limb may state: no result, named.
TEST(ClippedDiskRefused, TooLittleOfTheEdgeLeftGivesClipped) {
    for (const TClippedDisk& c :
         {TClippedDisk{"Venus2xBlur3", false, 50, 3, 3, 2.0, TLimbLaw::Minnaert, 0.75, 3},
          TClippedDisk{"Venus2xSmall", false, 25, 3, 3, 2.5, TLimbLaw::Minnaert, 0.75, 3},
          TClippedDisk{"Venus3xMoffat", false, 50, 1.0, 3, 3.0, TLimbLaw::Minnaert, 0.9, 3}}) {
        SCOPED_TRACE(c.Name);
        TLimbNoFit why = TLimbNoFit::NoBody;
        const auto fit = FitLimb(RenderSyntheticPlanet(SceneOf(c)), ModelOf(c), &why);
        EXPECT_FALSE(fit.has_value()) << "fitted " << (fit ? fit->Diameter_px : 0) << " px";
        EXPECT_EQ(why, TLimbNoFit::Clipped);
    }
}

// Profiles across a straight edge blurred by a Gaussian (an erfc, drawn independently of the
// fit's own tables), limb at `limb_px`, clipped at `clipShare` of the step's height.
struct TEdgeProfiles {
    std::vector<std::vector<double>> Values;
    std::vector<std::vector<bool>> Clipped;
};

constexpr double Start_px = -12, Step_px = 0.25, Length_px = 36;
constexpr double Height = 1000, Sky = 20, Noise = 4;

TEdgeProfiles EdgeProfiles(double limb_px, double sigma_px, double clipShare) {
    std::mt19937 engine(7);
    std::normal_distribution<double> noise(0, Noise);
    TEdgeProfiles p;
    const double full = Sky + clipShare * Height;
    for (int k = 0; k < 64; ++k) {
        std::vector<double> values;
        std::vector<bool> clipped;
        for (double x = Start_px; x <= Start_px + Length_px; x += Step_px) {
            const double light =
                Sky + 0.5 * Height * std::erfc((x - limb_px) / (sigma_px * std::sqrt(2.0)));
            const double read = light + noise(engine);
            values.push_back(std::min(read, full));
            clipped.push_back(read >= full);
        }
        p.Values.push_back(values);
        p.Clipped.push_back(clipped);
    }
    return p;
}

// Clipped well above the blurred limb's own level (half the step) the limb is found within a
// tenth of a pixel (a step is the law mu^0, a Gaussian Moffat's limit); clipped near or below
// it, the law and the step's height trade with its place, which is then either refused or
// stated with that doubt; clipped at a twentieth of the step, too little of it is left.
TEST(ClippedLimbFit, LimbOfAClippedStepOrNoneWhenTooLittleIsLeft) {
    enum class TExpect { Measured, Either, Refused };
    struct TCase {
        double ClipShare;
        TExpect Expect;
    };
    const double limb = 0.8, sigma = 1.5, tolerance_px = 0.1;
    for (const TCase& c : {TCase{0.95, TExpect::Measured}, TCase{0.9, TExpect::Measured},
                           TCase{0.6, TExpect::Either}, TCase{0.4, TExpect::Either},
                           TCase{0.2, TExpect::Either}, TCase{0.05, TExpect::Refused}}) {
        SCOPED_TRACE(c.ClipShare);
        const TEdgeProfiles p = EdgeProfiles(limb, sigma, c.ClipShare);
        const auto fit = FitClippedLimb(p.Values, p.Clipped, Start_px, Step_px, 1e4);
        if (c.Expect != TExpect::Either) {
            ASSERT_EQ(fit.has_value(), c.Expect == TExpect::Measured)
                << "limb " << (fit ? fit->Offset_px : 0) << " +- "
                << (fit ? fit->OffsetError_px : 0) << " px, true " << limb;
        }
        if (!fit) {
            continue;
        }
        EXPECT_NEAR(fit->Offset_px, limb, CoverageSigmas * fit->OffsetError_px);
        if (c.Expect == TExpect::Measured) {
            EXPECT_NEAR(fit->Offset_px, limb, tolerance_px);
            EXPECT_NEAR(fit->Sigma_px, sigma, 0.1 * sigma);
        }
        int found = 0;
        for (const auto& offset : fit->Offsets) {
            found += offset && std::abs(offset->Offset_px - limb) < 3 * sigma;
        }
        EXPECT_EQ(found, int(p.Values.size()));
    }
}

} // namespace
