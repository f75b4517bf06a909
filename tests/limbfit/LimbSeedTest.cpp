#include "limbfit/rays/LimbSeed.h"
#include "tools/synth/SyntheticPlanet.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The coarse outline under a sky that brightens across the frame: the seed must find the disk,
// not the frame's bright side, and leave a sky flat to within the noise as it is, so pictures
// under a dark sky are seeded as they always were.
struct TSeedCase {
    std::string Name;
    double Radius_px;
    double FrameShare;  // the frame's side over the disk's diameter
    double Sky, Across; // the sky's level and its change across the frame, of the full scale
    double Peak;        // the disk's centre above the sky, of the full scale
    bool PlaneTaken;
};

void PrintTo(const TSeedCase& c, std::ostream* os) {
    *os << c.Name;
}

class LimbSeedUnderSky : public testing::TestWithParam<TSeedCase> {};

constexpr double RadiusTolerance = 0.05; // of the radius: a coarse outline on a reduced copy
constexpr double CentreTolerance_px = 3;
constexpr double SlopeTolerance = 0.1; // of the sky's slope
constexpr double FullScale16 = 65535;

TEST_P(LimbSeedUnderSky, FindsTheDiskAndTakesOffOnlyASkyThatChanges) {
    const TSeedCase& c = GetParam();
    TSynthScene s;
    s.Width = s.Height = int(2 * c.FrameShare * c.Radius_px);
    s.CenterX = s.Width / 2.0 + 3.3;
    s.CenterY = s.Height / 2.0 - 2.1;
    s.EquatorialRadius = c.Radius_px;
    s.Depth = 16;
    s.Law = TLimbLaw::Linear;
    s.SkyLevel = c.Sky;
    s.SkyGradientX = 0.8 * c.Across / s.Width;
    s.SkyGradientY = -0.6 * c.Across / s.Height;
    s.Peak = c.Peak;
    const auto seed = FindLimbSeed(RenderSyntheticPlanet(s));
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(seed.has_value());
    EXPECT_NEAR(seed->Radius, c.Radius_px, RadiusTolerance * c.Radius_px);
    EXPECT_NEAR(std::hypot(seed->CenterX - s.CenterX, seed->CenterY - s.CenterY), 0,
                CentreTolerance_px);
    if (c.PlaneTaken) {
        EXPECT_NEAR(seed->Sky.SlopeX, s.SkyGradientX * FullScale16,
                    SlopeTolerance * std::abs(s.SkyGradientX * FullScale16));
        EXPECT_NEAR(seed->Sky.SlopeY, s.SkyGradientY * FullScale16,
                    SlopeTolerance * std::abs(s.SkyGradientY * FullScale16));
    } else {
        EXPECT_EQ(seed->Sky.Level, 0);
        EXPECT_EQ(seed->Sky.SlopeX, 0);
        EXPECT_EQ(seed->Sky.SlopeY, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rendered, LimbSeedUnderSky,
    testing::Values(TSeedCase{"DarkSkyLeftAsItIs", 40, 2, 0.02, 0.01, 0.6, false},
                    TSeedCase{"TwilightPlanet", 40, 2, 0.3, 0.15, 0.3, true},
                    TSeedCase{"DaylightSunFillingTheFrame", 150, 1.15, 0.3, 0.15, 0.25, true}),
    [](const auto& info) { return info.param.Name; });

} // namespace

namespace {

double OrderedCopyAt(const cv::Mat& grey, double share) {
    std::vector<float> values(grey.begin<float>(), grey.end<float>());
    std::sort(values.begin(), values.end());
    return values[std::size_t(share * double(values.size() - 1))];
}

// The seed's levels without a sorted copy must be the sorted copy's values exactly: on noise,
// on a sky of few levels with long ties, with a disk filling most of the frame, at both ends.
TEST(LimbSeedPercentile, ExactlyTheOrderedValue) {
    struct TCase {
        const char* Name;
        cv::Mat Grey;
    };
    cv::RNG rng(7);
    cv::Mat noise(548, 968, CV_32F);
    rng.fill(noise, cv::RNG::NORMAL, 100, 10);
    cv::Mat levels(548, 968, CV_32F);
    rng.fill(levels, cv::RNG::UNIFORM, 0, 4);
    levels.convertTo(levels, CV_8U);
    levels.convertTo(levels, CV_32F);
    cv::Mat disk = noise.clone();
    cv::circle(disk, {480, 270}, 260, cv::Scalar(4000), cv::FILLED);
    cv::Mat small(20, 30, CV_32F);
    rng.fill(small, cv::RNG::UNIFORM, 0, 1);
    const TCase cases[] = {
        {"noise", noise}, {"few levels", levels}, {"disk", disk}, {"small", small}};
    for (const TCase& c : cases) {
        for (const double share : {0.0, 0.02, 0.5, 0.998, 1.0}) {
            SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(share));
            EXPECT_EQ(PercentileOf(c.Grey, share), OrderedCopyAt(c.Grey, share));
        }
    }
}

} // namespace
