#include "imaging/IplConvert.h"

#include "astro/OrvalisError.h"

#include "support/NoisyPicture.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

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

} // namespace
