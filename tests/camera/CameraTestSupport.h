#pragma once

#include "astro/DateTime.h"
#include "imaging/PictureLimits.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace camtest {

inline constexpr TPictureLimits Limits = PictureLimits; // the program's own

// The program's limits with fewer pixels.
inline TPictureLimits WithPixels(int64_t pixels) {
    TPictureLimits limits;
    limits.Pixels = pixels;
    return limits;
}

// A folder of its own for each test, removed after it.
class TTempFolder {
public:
    TTempFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        FPath = std::filesystem::path(::testing::TempDir()) /
                (std::string("camera_") + test->test_suite_name() + "_" + test->name());
        std::filesystem::remove_all(FPath);
        std::filesystem::create_directories(FPath);
    }
    ~TTempFolder() { std::filesystem::remove_all(FPath); }
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

// A hostile file kept in tests/data/hostile: an input that once broke a reader.
inline std::vector<uint8_t> ReadTestData(const std::string& name) {
    std::ifstream in(std::string(ORVALIS_TEST_DATA) + "/hostile/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reproducible noise of the given type, over the whole range of its depth.
inline cv::Mat Noise(int rows, int cols, int type, uint64_t seed = 7) {
    cv::Mat picture(rows, cols, type);
    cv::RNG rng(seed);
    const double top = CV_MAT_DEPTH(type) == CV_8U ? 256 : 65536;
    rng.fill(picture, cv::RNG::UNIFORM, 0, top);
    return picture;
}

inline bool SamePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

inline void ExpectInstant(TDateTime value, int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    const TDateTimeFields f = DecodeDateTime(value);
    EXPECT_EQ(std::vector<int>({f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.Millisecond}),
              std::vector<int>({y, mo, d, h, mi, s, ms}));
}

// A flat colour (blue, green, red) laid out as a Bayer mosaic of `pattern` ("RGGB"...),
// the mosaic's first pixel being `pattern`'s first.
inline cv::Mat FlatMosaic(int rows, int cols, int depth, const char* pattern, cv::Scalar bgr) {
    cv::Mat mosaic(rows, cols, CV_MAKETYPE(depth, 1));
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            const char colour = pattern[2 * (y & 1) + (x & 1)];
            const double value = colour == 'B' ? bgr[0] : colour == 'G' ? bgr[1] : bgr[2];
            if (depth == CV_8U)
                mosaic.at<uint8_t>(y, x) = cv::saturate_cast<uint8_t>(value);
            else
                mosaic.at<uint16_t>(y, x) = cv::saturate_cast<uint16_t>(value);
        }
    }
    return mosaic;
}

// The colour of a demosaiced flat mosaic away from its border.
inline cv::Scalar InnerColour(const cv::Mat& picture) {
    return cv::mean(picture(cv::Rect(2, 2, picture.cols - 4, picture.rows - 4)));
}

} // namespace camtest
