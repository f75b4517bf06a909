#include "imaging/PictureMemory.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstring>
#include <vector>

namespace {

// Large enough for huge pages, and one that is not: both must behave as the usual heap.
constexpr int kSides[] = {3000, 7};

TEST(PictureMemory, BitmapsAndPicturesHoldTheirPixelsLikeTheHeapOnes) {
    KeepPicturesInPictureMemory();
    for (const int side : kSides) {
        SCOPED_TRACE(side);
        QImage original(side, side / 2 + 1, QImage::Format_BGR888);
        cv::Mat pixels(original.height(), original.bytesPerLine(), CV_8U, original.bits());
        cv::randu(pixels, 0, 256);
        original.setText("Note", "kept");
        const QImage copy = CopyOfBitmap(original);
        EXPECT_EQ(copy, original.copy());
        EXPECT_EQ(copy.text("Note"), "kept");
        EXPECT_NE(copy.constBits(), original.constBits());
        original = QImage(); // the copy owns its pixels
        EXPECT_EQ(copy.pixel(side - 1, 0), copy.copy().pixel(side - 1, 0));

        cv::Mat picture(side, side, CV_16UC3), same;
        cv::randu(picture, 0, 65536);
        picture.copyTo(same);
        EXPECT_EQ(cv::norm(picture, same, cv::NORM_INF), 0);
    }
}

TEST(PictureMemory, BytesKeepWhatTheyHoldWhenTheyOutgrowTheirRoom) {
    TPictureBytes bytes(3);
    std::memcpy(bytes.Data(), "abc", 3);
    bytes.Resize(3);
    bytes.Resize(size_t(5) << 20); // to huge pages
    EXPECT_GE(bytes.Capacity(), size_t(5) << 20);
    EXPECT_EQ(std::memcmp(bytes.Data(), "abc", 3), 0);
    bytes.Resize(2);
    EXPECT_EQ(std::span<const uint8_t>(bytes).size(), 2u);
}

// Freed picture buffers are handed out again: each picture held at once must still have
// memory of its own, whatever sizes come and go, and hold what was written into it.
bool FilledWith(const cv::Mat& picture, double value) {
    const cv::Mat expected(picture.size(), picture.type(), cv::Scalar::all(value));
    return cv::norm(picture, expected, cv::NORM_INF) == 0;
}

TEST(PictureMemory, ReusedBuffersAreNeverSharedNorShort) {
    KeepPicturesInPictureMemory();
    const int rows[] = {1500, 1500, 1400, 1500, 2000, 1500, 1400, 2000};
    for (int round = 0; round < 3; ++round) {
        std::vector<cv::Mat> held;
        for (const int r : rows) {
            held.emplace_back(r, 1500, CV_8UC3, cv::Scalar::all(double(held.size() + 1)));
        }
        for (std::size_t k = 0; k < held.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(FilledWith(held[k], double(k + 1)));
        }
        held.erase(held.begin() + 1, held.begin() + 4); // some freed while others stay
        held.emplace_back(1500, 1500, CV_8UC3, cv::Scalar::all(9));
        EXPECT_TRUE(FilledWith(held.front(), 1));
        EXPECT_TRUE(FilledWith(held.back(), 9));
    }
}

} // namespace
