#include "imaging/WorkingLevels.h"

#include "imaging/DiskDetector.h"
#include "imaging/PictureDecoding.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <string>

namespace {

constexpr int Width = 320;
constexpr int Height = 240;
constexpr int DiskRadius = 60;
const cv::Point DiskCentre(170, 115);

// A disk of `disk` counts over a sky of `sky` with Gaussian noise of `noise` counts, the
// samples rounded and clamped as a camera's are, in `type` (8- or 16-bit, grey or colour).
cv::Mat Disk(int type, double disk, double sky, double noise, std::uint64_t seed = 3) {
    cv::Mat light(Height, Width, CV_64FC(CV_MAT_CN(type)), cv::Scalar::all(sky));
    cv::circle(light, DiskCentre, DiskRadius, cv::Scalar::all(disk), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(light, light, {0, 0}, 1.5);
    cv::Mat scatter(light.size(), light.type());
    cv::RNG(seed).fill(scatter, cv::RNG::NORMAL, 0, noise);
    cv::Mat samples;
    cv::Mat(light + scatter).convertTo(samples, type);
    return samples;
}

struct TLevelsCase {
    const char* Name;
    std::function<cv::Mat()> Picture;
    TSampleDepth Depth;
    TLevelsUse Use;
    int FullScaleBits;
};

void PrintTo(const TLevelsCase& c, std::ostream* os) {
    *os << c.Name;
}

const TLevelsCase LevelsCases[] = {
    // The threshold's own pictures keep the specified conversion, however dim.
    {"eight_bit_dim", [] { return Disk(CV_8UC1, 40, 3, 1); }, {}, TLevelsUse::Specified, 8},
    {"sixteen_bit_full",
     [] { return Disk(CV_16UC3, 52000, 900, 300); },
     {},
     TLevelsUse::Specified,
     8},
    // The threshold (6375 in 16 bits) a fifth of the way up to the disk: still kept.
    {"sixteen_bit_half",
     [] { return Disk(CV_16UC1, 32000, 200, 100); },
     {},
     TLevelsUse::Specified,
     8},
    {"sixteen_bit_at_30",
     [] { return Disk(CV_16UC1, 19700, 200, 100); },
     {},
     TLevelsUse::DimDisk,
     16},
    {"twelve_bit_declared",
     [] { return Disk(CV_16UC1, 2450, 40, 8); },
     {12},
     TLevelsUse::DimDisk,
     12},
    // Twelve bits declared, the samples shifted to the top of sixteen: the container's scale.
    {"twelve_bit_shifted",
     [] { return Disk(CV_16UC1, 16 * 1200, 16 * 40, 16 * 8); },
     {12},
     TLevelsUse::DimDisk,
     16},
    {"lifted_sky", [] { return Disk(CV_16UC3, 60000, 26000, 300); }, {}, TLevelsUse::BrightSky, 16},
    // Noise alone shows no disk, however it is scaled; nor does a sky clipped at zero.
    {"noise_alone", [] { return Disk(CV_16UC1, 300, 300, 60); }, {}, TLevelsUse::Specified, 8},
    {"noise_clipped_at_zero",
     [] { return Disk(CV_16UC1, 0, 0, 60); },
     {},
     TLevelsUse::Specified,
     8},
    {"float_like_signed", [] { return Disk(CV_16SC1, 2000, 0, 10); }, {}, TLevelsUse::Specified, 8},
};

class WorkingLevelsRule : public ::testing::TestWithParam<TLevelsCase> {};

TEST_P(WorkingLevelsRule, KeepsOrReplacesTheSpecifiedConversion) {
    const TLevelsCase& c = GetParam();
    const cv::Mat picture = c.Picture();
    const TWorkingLevels levels = WorkingLevelsOf(picture, c.Depth);
    EXPECT_EQ(levels.Use, c.Use) << "black " << levels.Black << " white " << levels.White;
    if (!levels.Own()) {
        EXPECT_TRUE(LevelsNote(levels).empty());
        EXPECT_TRUE(LevelsShortNote(levels).empty());
        // The working image is exactly the specified one.
        const cv::Mat specified = ToWorkingImage(picture);
        EXPECT_EQ(cv::norm(ToWorkingImage(picture, levels), specified, cv::NORM_INF), 0);
        return;
    }
    EXPECT_EQ(levels.FullScaleBits, c.FullScaleBits);
    EXPECT_EQ(LevelsNote(levels).rfind(std::to_string(c.FullScaleBits) + "-bit data, ", 0), 0u)
        << LevelsNote(levels);
    const std::string cause = levels.Use == TLevelsUse::BrightSky
                                  ? "bright sky"
                                  : "dim " + std::to_string(c.FullScaleBits) + "-bit data";
    EXPECT_EQ(LevelsShortNote(levels), cause + ": measured on its own levels");
    // The own levels show the disk to the threshold and its box is the disk's.
    const TCvBox2D box =
        DetectObjectBox(ToWorkingImage(picture, levels), OpeningDetectionThreshold);
    EXPECT_NEAR(box.center.x, DiskCentre.x, 1);
    EXPECT_NEAR(box.center.y, DiskCentre.y, 1);
    EXPECT_NEAR(std::max(box.size.width, box.size.height), 2 * DiskRadius, 3);
}

INSTANTIATE_TEST_SUITE_P(Pictures, WorkingLevelsRule, ::testing::ValuesIn(LevelsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A few hot pixels at the full scale set neither point, nor do a few over-subtracted ones at
// zero under a lifted sky: the sky's level and the disk's white stay where the frame has them.
TEST(WorkingLevels, HotAndColdPixelsSetNeitherPoint) {
    cv::Mat dim = Disk(CV_16UC1, 2450, 40, 8);
    cv::Mat lifted = Disk(CV_16UC1, 60000, 26000, 300);
    for (const cv::Point at : {cv::Point(10, 10), cv::Point(300, 20), cv::Point(40, 200)}) {
        dim.at<uint16_t>(at) = 65535;
        lifted.at<uint16_t>(at) = 0;
    }
    const TWorkingLevels dimLevels = WorkingLevelsOf(dim);
    EXPECT_EQ(dimLevels.Use, TLevelsUse::DimDisk);
    EXPECT_NEAR(dimLevels.Black, 40, 8);
    EXPECT_NEAR(dimLevels.White, 2450, 2 * 8 + 20);
    const TWorkingLevels liftedLevels = WorkingLevelsOf(lifted);
    EXPECT_EQ(liftedLevels.Use, TLevelsUse::BrightSky);
    EXPECT_NEAR(liftedLevels.Black, 26000, 300);
}

// A frame of more pixels than the levels' view is read every few pixels: a small disk in a
// large frame still sets the white point.
TEST(WorkingLevels, ASmallDiskInALargeFrameSetsTheWhitePoint) {
    cv::Mat frame(2400, 3200, CV_16UC1, cv::Scalar(40));
    cv::circle(frame, {2000, 700}, 25, cv::Scalar(2450), cv::FILLED);
    const TWorkingLevels levels = WorkingLevelsOf(frame);
    EXPECT_EQ(levels.Use, TLevelsUse::DimDisk);
    EXPECT_EQ(levels.White, 2450);
}

} // namespace
