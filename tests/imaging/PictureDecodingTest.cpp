#include "imaging/PictureDecoding.h"

#include "astro/OrvalisError.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One fresh folder per test, removed afterwards.
class PictureFiles : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::path(testing::TempDir()) /
                  ("orvalis-" + std::to_string(::getpid()) + "-" + test->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return PathOf(name);
    }

private:
    fs::path folder_;
};

// 7 x 5 samples drawn over the whole range of the type, from a fixed seed.
cv::Mat RandomPicture(int type) {
    cv::Mat picture(5, 7, type);
    cv::RNG fixedSeed(7);
    fixedSeed.fill(picture, cv::RNG::UNIFORM, 0, CV_MAT_DEPTH(type) == CV_8U ? 256 : 65536);
    return picture;
}

bool SameType(const cv::Mat& a, const cv::Mat& b) {
    return a.type() == b.type() && a.size() == b.size();
}

TEST_F(PictureFiles, DecodesWithTheFilesOwnChannelsAndDepth) {
    const struct {
        std::string file;
        cv::Mat picture;
    } cases[] = {
        {"grey8.png", RandomPicture(CV_8UC1)},   {"grey16.png", RandomPicture(CV_16UC1)},
        {"colour8.png", RandomPicture(CV_8UC3)}, {"colour16.tif", RandomPicture(CV_16UC3)},
        {"alpha8.png", RandomPicture(CV_8UC4)},  {"grey16.tif", RandomPicture(CV_16UC1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(cv::imwrite(PathOf(c.file), c.picture));
        const cv::Mat decoded = DecodePicture(PathOf(c.file));
        ASSERT_TRUE(SameType(decoded, c.picture));
        EXPECT_EQ(cv::norm(decoded, c.picture, cv::NORM_INF), 0);
    }
}

TEST_F(PictureFiles, MissingOrCorruptFileGivesNoPicture) {
    EXPECT_TRUE(DecodePicture(PathOf("missing.png")).empty());
    EXPECT_TRUE(DecodePicture(WriteBytes("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p'})).empty());
    // A PNG signature followed by garbage.
    EXPECT_TRUE(DecodePicture(WriteBytes("corrupt.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a,
                                                         '\n', 1, 2, 3, 4, 5, 6, 7, 8}))
                    .empty());
}

// A BMP header announcing 100000 x 100000 pixels: beyond the decoder's pixel limit, so
// its own exception comes out instead of "no picture".
TEST_F(PictureFiles, PictureBeyondTheDecodersLimitsThrows) {
    std::vector<uint8_t> header(54, 0);
    const auto put32 = [&header](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = uint8_t(value >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, 54);      // file size
    put32(10, 54);     // offset of the pixels
    put32(14, 40);     // size of the info header
    put32(18, 100000); // width
    put32(22, 100000); // height
    header[26] = 1;    // planes
    header[28] = 24;   // bits per pixel
    EXPECT_THROW(DecodePicture(WriteBytes("huge.bmp", header)), cv::Exception);
}

struct WorkingCase {
    std::string name;
    cv::Mat decoded;
    cv::Mat expected; // 8-bit BGR
};

// 16-bit and deeper samples are divided by 255, rounded, clamped: 382/255 = 1.498 -> 1,
// 383/255 = 1.502 -> 2, 64897/255 = 254.498 -> 254, 65024/255 = 254.996 -> 255,
// 65535/255 = 257 -> 255.
TEST(ToWorkingImage, BringsEveryAcceptedFormToEightBitBgr) {
    const cv::Mat grey8 = (cv::Mat_<uint8_t>(1, 4) << 0, 7, 200, 255);
    const cv::Mat colour8 = (cv::Mat_<cv::Vec3b>(1, 2) << cv::Vec3b(1, 2, 3), cv::Vec3b(250, 0, 9));
    const cv::Mat_<cv::Vec3b> grey8AsBgr =
        (cv::Mat_<cv::Vec3b>(1, 4) << cv::Vec3b::all(0), cv::Vec3b::all(7), cv::Vec3b::all(200),
         cv::Vec3b::all(255));
    const std::vector<WorkingCase> cases = {
        {"8-bit grey", grey8, grey8AsBgr},
        {"16-bit grey", (cv::Mat_<uint16_t>(1, 6) << 0, 382, 383, 64897, 65024, 65535),
         (cv::Mat_<cv::Vec3b>(1, 6) << cv::Vec3b::all(0), cv::Vec3b::all(1), cv::Vec3b::all(2),
          cv::Vec3b::all(254), cv::Vec3b::all(255), cv::Vec3b::all(255))},
        {"8-bit colour", colour8, colour8},
        {"16-bit colour", (cv::Mat_<cv::Vec3w>(1, 1) << cv::Vec3w(382, 383, 65535)),
         (cv::Mat_<cv::Vec3b>(1, 1) << cv::Vec3b(1, 2, 255))},
        // Signed and float samples are "deeper" too: negatives clamp to 0.
        {"16-bit signed grey", (cv::Mat_<int16_t>(1, 2) << -500, 1000),
         (cv::Mat_<cv::Vec3b>(1, 2) << cv::Vec3b::all(0), cv::Vec3b::all(4))},
        {"float colour", (cv::Mat_<cv::Vec3f>(1, 1) << cv::Vec3f(-1.f, 510.f, 1e6f)),
         (cv::Mat_<cv::Vec3b>(1, 1) << cv::Vec3b(0, 2, 255))},
    };
    for (const WorkingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat working = ToWorkingImage(c.decoded);
        ASSERT_TRUE(SameType(working, c.expected));
        EXPECT_EQ(cv::norm(working, c.expected, cv::NORM_INF), 0);
    }
}

TEST(ToWorkingImage, RefusesFormsWithoutAWorkingImage) {
    const struct {
        std::string name;
        cv::Mat decoded;
        std::string message;
    } cases[] = {
        {"no picture", cv::Mat(), "No picture to convert."},
        {"2 channels", cv::Mat::zeros(2, 2, CV_8UC2),
         "Cannot open a picture with 2 channels: only grey (1) and colour (3) pictures are "
         "supported."},
        {"alpha channel", cv::Mat::zeros(2, 2, CV_16UC4),
         "Cannot open a picture with 4 channels: only grey (1) and colour (3) pictures are "
         "supported."},
        {"signed 8-bit", cv::Mat::zeros(2, 2, CV_8SC1),
         "Cannot open a picture with signed 8-bit samples."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ToWorkingImage(c.decoded);
            ADD_FAILURE() << "no error";
        } catch (const OrvalisError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

} // namespace
