#include "limbfit/rays/SkyPlane.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

namespace {

// A sky plane under a bright disk: the plane must come from the sky around it, however much
// of the frame the disk fills, and whichever way the sky brightens.
struct TSkyCase {
    std::string Name;
    double DiskShare; // disk radius over half the frame's shorter side
    double Level, SlopeX, SlopeY;
};

class SkyPlaneUnderDisk : public testing::TestWithParam<TSkyCase> {};

constexpr int Width_px = 240, Height_px = 180;
constexpr double DiskLight = 400; // above the sky, in the picture's units
constexpr double NoiseSigma = 2;  // of every pixel
// Per pixel: the plane off by at most 1 % of the disk's light across the frame.
constexpr double SlopeTolerance = 0.01 * DiskLight / Width_px;
constexpr double LevelTolerance = 3; // the tiles' dark percentile sits under the noise

TEST_P(SkyPlaneUnderDisk, PlaneFollowsTheSkyAroundTheDisk) {
    const TSkyCase& c = GetParam();
    cv::Mat grey(Height_px, Width_px, CV_32F);
    for (int y = 0; y < Height_px; ++y) {
        for (int x = 0; x < Width_px; ++x) {
            grey.at<float>(y, x) = float(c.Level + c.SlopeX * x + c.SlopeY * y);
        }
    }
    cv::Mat disk = cv::Mat::zeros(grey.size(), CV_32F);
    cv::circle(disk, {Width_px / 2 + 7, Height_px / 2 - 5}, int(c.DiskShare * Height_px / 2),
               DiskLight, cv::FILLED);
    cv::Mat noise(grey.size(), CV_32F);
    cv::setRNGSeed(17);
    cv::randn(noise, 0, NoiseSigma);
    const cv::Mat picture = grey + disk + noise;
    const TSkyPlane plane = FitSkyPlane(picture);
    SCOPED_TRACE(c.Name);
    EXPECT_NEAR(plane.SlopeX, c.SlopeX, SlopeTolerance);
    EXPECT_NEAR(plane.SlopeY, c.SlopeY, SlopeTolerance);
    // The dark percentile of each tile lies about 1.3 noise sigmas under the mean sky.
    EXPECT_NEAR(plane.At(Width_px / 2.0, Height_px / 2.0),
                c.Level + c.SlopeX * Width_px / 2.0 + c.SlopeY * Height_px / 2.0 -
                    1.28 * NoiseSigma,
                LevelTolerance);
}

INSTANTIATE_TEST_SUITE_P(Rendered, SkyPlaneUnderDisk,
                         testing::Values(TSkyCase{"SmallDiskFlatSky", 0.2, 50, 0, 0},
                                         TSkyCase{"SmallDiskTwilight", 0.2, 800, 0.6, -0.3},
                                         TSkyCase{"DiskFillingTheFrame", 0.95, 800, -0.4, 0.5},
                                         TSkyCase{"DiskPastTheFrame", 1.2, 300, 0.3, 0.3}),
                         [](const auto& info) { return info.param.Name; });

} // namespace
