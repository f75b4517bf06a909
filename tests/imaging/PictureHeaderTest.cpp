#include "imaging/PictureHeader.h"

#include "support/HostilePictureFiles.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <string>
#include <vector>

namespace {

using hostile::Bytes;

// A 75 x 47 picture of the type, every sample mid-grey (JPEG 2000 needs 32 pixels a side).
cv::Mat Flat(int type) {
    return cv::Mat(47, 75, type, cv::Scalar::all(CV_MAT_DEPTH(type) == CV_32F ? 0.5 : 100));
}

// The image library's own encoders write each kind; the header gives the kind, the size and
// at least the bytes a pixel the decoder makes of it.
TEST(ReadPictureHeader, ReadsTheSizeOfEveryKindTheLibraryWrites) {
    const struct {
        std::string extension, kind;
        int type;
        int64_t leastBytesPerPixel;
    } cases[] = {
        {".png", "PNG", CV_8UC1, 1},       {".png", "PNG", CV_16UC3, 6},
        {".jpg", "JPEG", CV_8UC3, 3},      {".jpg", "JPEG", CV_8UC1, 1},
        {".bmp", "BMP", CV_8UC3, 3},       {".tif", "TIFF", CV_16UC3, 6},
        {".tif", "TIFF", CV_32FC1, 4},     {".webp", "WebP", CV_8UC3, 3},
        {".pgm", "PNM", CV_16UC1, 2},      {".ppm", "PNM", CV_8UC3, 3},
        {".pbm", "PNM", CV_8UC1, 1},       {".pam", "PAM", CV_8UC3, 3},
        {".pfm", "PFM", CV_32FC3, 12},     {".hdr", "Radiance HDR", CV_32FC3, 12},
        {".exr", "OpenEXR", CV_32FC3, 12}, {".ras", "Sun raster", CV_8UC3, 3},
        {".jp2", "JPEG 2000", CV_8UC3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension + " " + std::to_string(c.type));
        const Bytes bytes = hostile::Encoded(c.extension, Flat(c.type));
        const auto header = ReadPictureHeader(bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(PictureKindOf(header->Kind).Name, c.kind);
        EXPECT_EQ(header->Width, 75);
        EXPECT_EQ(header->Height, 47);
        EXPECT_GE(header->BytesPerPixel, c.leastBytesPerPixel);
        EXPECT_TRUE(header->Complete);
    }
}

TEST(ReadPictureHeader, ReadsTheHandMadeOnes) {
    const struct {
        std::string name;
        Bytes bytes;
        std::string kind;
        int64_t width, height;
    } cases[] = {
        {"GIF", hostile::Gif(cv::Mat(23, 37, CV_8UC1, cv::Scalar(40))), "GIF", 37, 23},
        {"TIFF bomb", hostile::TiffBomb(1048576, 1024), "TIFF", 1048576, 1024},
        {"PNG bomb", hostile::PngBomb(32768, 32768), "PNG", 32768, 32768},
        {"BMP, top-down", hostile::BitmapHeader(100, -30), "BMP", 100, 30},
        {"PGM with comments", hostile::Text("P5 # a\n# b\n 12 # c\n 7 255\n"), "PNM", 12, 7},
        {"Radiance", hostile::Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 9 +X 11\n"),
         "Radiance HDR", 11, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto header = ReadPictureHeader(c.bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(PictureKindOf(header->Kind).Name, c.kind);
        EXPECT_EQ(header->Width, c.width);
        EXPECT_EQ(header->Height, c.height);
    }
}

// No kind the program opens, or a header cut before its size: nothing to check, no picture.
TEST(ReadPictureHeader, NothingForOtherBytesOrAHeaderCutShort) {
    const Bytes png = hostile::Encoded(".png", Flat(CV_8UC1));
    const Bytes exr = hostile::Encoded(".exr", Flat(CV_32FC3));
    const std::vector<Bytes> cases = {
        {},
        hostile::Text("not a picture"),
        Bytes(png.begin(), png.begin() + 20),
        Bytes(exr.begin(), exr.begin() + 40),
        hostile::Text("P6 12"),
        hostile::Text("#?RADIANCE\n\n+X 11 -Y 9\n"), // an orientation the decoder does not read
        {0xFF, 0xD8, 0xFF, 0xE0, 0, 16},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(ReadPictureHeader(cases[i]));
    }
}

} // namespace
