#include "imaging/WorkingBitmap.h"

#include "astro/OrvalisError.h"
#include "imaging/IplConvert.h"
#include "imaging/PictureDecoding.h"

#include "support/NoisyPicture.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct PictureCase {
    std::string name;
    cv::Mat picture;
};

// Every byte of each scan line, padding included.
void ExpectSameBytes(const QImage& actual, const QImage& expected) {
    ASSERT_EQ(actual.format(), expected.format());
    ASSERT_EQ(actual.size(), expected.size());
    ASSERT_EQ(actual.bytesPerLine(), expected.bytesPerLine());
    for (int row = 0; row < expected.height(); ++row)
        ASSERT_EQ(std::memcmp(actual.constScanLine(row), expected.constScanLine(row),
                              size_t(expected.bytesPerLine())),
                  0)
            << "row " << row;
}

// The window's bitmap, built with one write of the pixels, is byte for byte the copy of the
// working image: every accepted form, rows with and without padding, a picture cut from a
// wider one.
TEST(WorkingBitmap, EqualsTheCopyOfTheWorkingImage) {
    const cv::Mat wide = NoisyPicture(700, 20, CV_8UC3);
    cv::Mat deepColour(5, 642, CV_16UC3);
    cv::RNG(7).fill(deepColour, cv::RNG::UNIFORM, 0, 65536);
    cv::Mat deepGrey(3, 641, CV_16UC1);
    cv::RNG(8).fill(deepGrey, cv::RNG::UNIFORM, 0, 65536);
    const std::vector<PictureCase> cases = {
        {"8-bit colour, rows of 4-byte multiples", NoisyPicture(640, 4, CV_8UC3)},
        {"8-bit colour, padded rows", NoisyPicture(641, 3, CV_8UC3)},
        {"8-bit colour cut from a wider picture", wide(cv::Rect(3, 5, 640, 10))},
        {"8-bit grey", NoisyPicture(641, 3, CV_8UC1)},
        {"16-bit grey", deepGrey},
        {"16-bit colour", deepColour},
        {"float colour",
         (cv::Mat_<cv::Vec3f>(1, 2) << cv::Vec3f(-1.f, 510.f, 1e6f), cv::Vec3f(0.f, 382.f, 383.f))},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage expected;
        IplImage2Bitmap(ToWorkingImage(c.picture), expected);
        ExpectSameBytes(WorkingBitmap(c.picture), expected);
    }
}

// An 8-bit colour picture becomes the bitmap without a copy; the bitmap keeps its pixels
// alive after the picture is released, and the working image seen in it is those pixels.
TEST(WorkingBitmap, SharesAnEightBitColourPictureThatOutlivesIt) {
    cv::Mat decoded = NoisyPicture(640, 4, CV_8UC3);
    const cv::Mat original = decoded.clone();
    const QImage bitmap = WorkingBitmap(decoded);
    EXPECT_EQ(bitmap.constBits(), decoded.data);
    decoded.release();
    const cv::Mat working = WorkingImageOf(bitmap);
    EXPECT_EQ(working.data, bitmap.constBits());
    EXPECT_EQ(working.step[0], size_t(bitmap.bytesPerLine()));
    ASSERT_EQ(working.type(), CV_8UC3);
    EXPECT_EQ(cv::norm(working, original, cv::NORM_INF), 0);
    QImage drawn = bitmap; // drawing on a copy of the handle leaves the bitmap alone
    drawn.setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_EQ(cv::norm(WorkingImageOf(bitmap), original, cv::NORM_INF), 0);
}

TEST(WorkingBitmap, RefusesWhatHasNoWorkingImage) {
    const std::vector<PictureCase> cases = {
        {"no picture", cv::Mat()},
        {"2 channels", cv::Mat::zeros(2, 2, CV_8UC2)},
        {"4 channels", cv::Mat::zeros(2, 2, CV_16UC4)},
        {"signed 8-bit", cv::Mat::zeros(2, 2, CV_8SC1)},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected, actual;
        try {
            ToWorkingImage(c.picture);
        } catch (const OrvalisError& error) {
            expected = error.what();
        }
        try {
            WorkingBitmap(c.picture);
        } catch (const OrvalisError& error) {
            actual = error.what();
        }
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
