// The limb fit reports only a limb that is closed over its lit part and clear of the noise.

#include "limbfit/rays/LimbGate.h"
#include "limbfit/LimbFit.h"
#include "tools/synth/SyntheticPlanet.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <limits>
#include <string>

namespace {

constexpr int kThreshold = 25; // the detector's, around which the noise lies

// Noise of every kind, at and around the threshold: no disk, so no precise result.
TEST(LimbGate, PureNoiseGivesNoFit) {
    const struct {
        std::string name;
        int type;
        double low, high;
    } cases[] = {
        {"8-bit colour at the threshold", CV_8UC3, 0, 2 * kThreshold + 1},
        {"8-bit grey over the whole range", CV_8UC1, 0, 256},
        {"16-bit colour at the threshold", CV_16UC3, 0, 2 * 257 * kThreshold},
        {"8-bit colour, a bright sky", CV_8UC3, 150, 256},
    };
    for (const auto& c : cases) {
        for (const uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(c.name + ", seed " + std::to_string(seed));
            cv::Mat noise(900, 1200, c.type);
            cv::RNG(seed).fill(noise, cv::RNG::UNIFORM, c.low, c.high);
            EXPECT_FALSE(FitLimb(noise, TLimbModel{}));
        }
    }
}

TSynthScene Disk(double phase_deg) {
    TSynthScene s;
    s.Width = 400; // room for the fit moved onto the sky
    s.Height = 200;
    s.CenterX = 100.3;
    s.CenterY = 99.6;
    s.EquatorialRadius = 60;
    s.BlurSigma = 1.5;
    s.Depth = 8;
    s.Channels = 3;
    s.PhaseAngle_deg = phase_deg;
    return s;
}

// The gate itself: the fit of a rendered disk, full or a crescent, is reported; the same fit
// moved onto empty sky, or with a standard error of 0 or none, is not.
TEST(LimbGate, ReportsAClosedLimbOnlyWithAnError) {
    for (const double phase_deg : {0.0, 120.0}) {
        SCOPED_TRACE(phase_deg);
        TSynthScene scene = Disk(phase_deg);
        const cv::Mat picture = RenderSyntheticPlanet(scene);
        TLimbModel model;
        model.PhaseAngle_deg = phase_deg;
        const auto fit = FitLimb(picture, model);
        ASSERT_TRUE(fit);
        const TLumaSampler sampler(picture);
        EXPECT_TRUE(LimbReportable(sampler, *fit));
        TLimbFit off = *fit;
        off.CenterX += 180; // onto the empty sky
        EXPECT_FALSE(LimbReportable(sampler, off));
        for (const double error : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity()}) {
            TLimbFit unsure = *fit;
            unsure.DiameterError_px = error;
            EXPECT_FALSE(LimbReportable(sampler, unsure));
        }
    }
}

} // namespace
