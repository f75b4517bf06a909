#include "imaging/IplConvert.h"

#include "astro/OrvalisError.h"
#include "imaging/PictureDecoding.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

cv::Mat NoisyPicture(int width, int height, int type) {
    cv::Mat picture(height, width, type);
    cv::RNG fixedSeed(20240917);
    fixedSeed.fill(picture, cv::RNG::UNIFORM, 0, 256);
    return picture;
}

struct CopyCase {
    std::string name;
    cv::Mat picture;
    int bytesPerLine; // width x 3, padded to a multiple of 4
};

TEST(IplImage2Bitmap, CopiesEveryRowByteForByteIntoPaddedScanLines) {
    const cv::Mat wide = NoisyPicture(700, 20, CV_8UC3);
    const std::vector<CopyCase> cases = {
        {"640 x 480", NoisyPicture(640, 480, CV_8UC3), 1920},
        {"641 x 3, rows padded by one byte", NoisyPicture(641, 3, CV_8UC3), 1924},
        {"642 x 5, rows padded by two bytes", NoisyPicture(642, 5, CV_8UC3), 1928},
        {"641 x 10 cut from a wider picture", wide(cv::Rect(3, 5, 641, 10)), 1924},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage bitmap;
        IplImage2Bitmap(c.picture, bitmap);
        ASSERT_EQ(bitmap.format(), QImage::Format_BGR888);
        ASSERT_EQ(bitmap.width(), c.picture.cols);
        ASSERT_EQ(bitmap.height(), c.picture.rows);
        ASSERT_EQ(bitmap.bytesPerLine(), c.bytesPerLine);
        const size_t rowBytes = size_t(c.picture.cols) * 3;
        const std::vector<uchar> zeroPadding(c.bytesPerLine - rowBytes, 0);
        for (int row = 0; row < c.picture.rows; ++row) {
            const uchar* line = bitmap.constScanLine(row);
            ASSERT_EQ(std::memcmp(line, c.picture.ptr(row), rowBytes), 0) << "row " << row;
            ASSERT_EQ(std::vector<uchar>(line + rowBytes, line + c.bytesPerLine), zeroPadding)
                << "padding of row " << row;
        }
    }
}

// Blue first in memory, as the window's pixel reads expect.
TEST(IplImage2Bitmap, KeepsBlueGreenRedOrder) {
    const cv::Mat picture(1, 1, CV_8UC3, cv::Scalar(10, 20, 30));
    QImage bitmap;
    IplImage2Bitmap(picture, bitmap);
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(30, 20, 10));
}

// The assertion's text with its source reference "%s (%s, line %d)", behind the prefix.
bool IsAssertionReport(const std::string& message) {
    const std::string start =
        "IplImage2Bitmap- error - Not a 24bit color image. (IplConvert.cpp, line ";
    if (message.rfind(start, 0) != 0 || message.back() != ')')
        return false;
    const std::string line = message.substr(start.size(), message.size() - start.size() - 1);
    return !line.empty() && line[0] != '0' &&
           line.find_first_not_of("0123456789") == std::string::npos;
}

struct RefusedCase {
    std::string name;
    cv::Mat picture;
};

TEST(IplImage2Bitmap, RefusesAnythingButEightBitThreeChannelsAndKeepsTheBitmap) {
    const std::vector<RefusedCase> cases = {
        {"1 channel", cv::Mat::zeros(4, 4, CV_8UC1)},
        {"16-bit", cv::Mat::zeros(4, 4, CV_16UC3)},
        {"4 channels", cv::Mat::zeros(4, 4, CV_8UC4)},
        {"no image", cv::Mat()},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage bitmap(2, 2, QImage::Format_RGB32);
        bitmap.fill(Qt::red);
        const QImage before = bitmap.copy();
        try {
            IplImage2Bitmap(c.picture, bitmap);
            ADD_FAILURE() << "no error";
        } catch (const OrvalisError& error) {
            EXPECT_TRUE(IsAssertionReport(error.what())) << error.what();
        }
        EXPECT_EQ(bitmap, before);
    }
}

// QImage answers a size it cannot allocate with a null image, not an exception.
TEST(IplImage2Bitmap, BitmapTooLargeForMemoryIsAnErrorAndKeepsTheBitmap) {
    constexpr int kHugeWidth = 800'000'000; // 2.4 GB in one row
    if (!QImage(kHugeWidth, 1, QImage::Format_BGR888).isNull())
        GTEST_SKIP() << "this Qt allocates the row; the source below has no such data";
    uchar pixel[3] = {};
    const cv::Mat huge(1, kHugeWidth, CV_8UC3, pixel); // never read: allocation fails first
    QImage bitmap(2, 2, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    const QImage before = bitmap.copy();
    try {
        IplImage2Bitmap(huge, bitmap);
        ADD_FAILURE() << "no error";
    } catch (const OrvalisError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("IplImage2Bitmap- error - ", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(bitmap, before);
}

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
    const std::vector<RefusedCase> cases = {
        {"8-bit colour, rows of 4-byte multiples", NoisyPicture(640, 4, CV_8UC3)},
        {"8-bit colour, padded rows", NoisyPicture(641, 3, CV_8UC3)},
        {"8-bit colour cut from a wider picture", wide(cv::Rect(3, 5, 640, 10))},
        {"8-bit grey", NoisyPicture(641, 3, CV_8UC1)},
        {"16-bit grey", deepGrey},
        {"16-bit colour", deepColour},
        {"float colour",
         (cv::Mat_<cv::Vec3f>(1, 2) << cv::Vec3f(-1.f, 510.f, 1e6f), cv::Vec3f(0.f, 382.f, 383.f))},
    };
    for (const RefusedCase& c : cases) {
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
    const std::vector<RefusedCase> cases = {
        {"no picture", cv::Mat()},
        {"2 channels", cv::Mat::zeros(2, 2, CV_8UC2)},
        {"4 channels", cv::Mat::zeros(2, 2, CV_16UC4)},
        {"signed 8-bit", cv::Mat::zeros(2, 2, CV_8SC1)},
    };
    for (const RefusedCase& c : cases) {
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
