#include "tools/synth/SyntheticPlanet.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cmath>
#include <numbers>

namespace {

// The renderer's truth: a uniform disk (Lommel-Seeliger, L = 1, full phase) without blur,
// sky or noise holds pi a b of light, to the 8 x 8 sub-sampling of its edge pixels.
TEST(SyntheticPlanet, UniformDiskHoldsItsArea) {
    TSynthScene s;
    s.Width = s.Height = 120;
    s.CenterX = 60.3;
    s.CenterY = 59.8;
    s.EquatorialRadius = 40;
    s.Flattening = 0.1;
    s.LimbCoefficient = 1;
    s.Peak = 0.5;
    s.BlurSigma = 0;
    s.SkyLevel = s.ReadNoise = s.ShotNoise = 0;
    s.Depth = 16;
    const cv::Mat picture = RenderSyntheticPlanet(s);
    const double light = cv::sum(picture)[0] / 65535.0 / s.Peak;
    const double area = std::numbers::pi * 40 * 40 * 0.9;
    EXPECT_NEAR(light, area, 0.002 * area);
    EXPECT_DOUBLE_EQ(TrueDiameter(s, false), 80);
    EXPECT_DOUBLE_EQ(TrueDiameter(s, true), 80 * s.RingOuterRatio);
}

TEST(SyntheticPlanet, SameSceneSamePixels) {
    TSynthScene s;
    s.Channels = 3;
    const cv::Mat a = RenderSyntheticPlanet(s);
    const cv::Mat b = RenderSyntheticPlanet(s);
    EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0);
    s.Seed = 2;
    EXPECT_GT(cv::norm(a, RenderSyntheticPlanet(s), cv::NORM_INF), 0);
    EXPECT_EQ(a.type(), CV_8UC3);
}

} // namespace
