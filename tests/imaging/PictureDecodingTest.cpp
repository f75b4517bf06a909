#include "imaging/PictureDecoding.h"

#include "astro/OrvalisError.h"

#include "support/HostilePictureFiles.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <thread>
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

// The limits hold at their edges: 300 megapixels, and 2 GiB of decoded samples (a 16-bit
// colour and alpha PNG makes 8 bytes a pixel). Within them the decoder goes on and finds
// no data: no picture; beyond them the program refuses before it.
TEST_F(PictureFiles, LimitsAreCheckedFromTheHeaderAtTheirEdges) {
    const struct {
        uint32_t width, height;
        uint8_t depth, colourType;
        bool refused;
    } cases[] = {
        {20000, 15000, 8, 0, false},  {20000, 15001, 8, 0, true},  {2, 150000000, 8, 0, false},
        {16384, 16384, 16, 6, false}, {16384, 16385, 16, 6, true}, {1u << 31, 1u << 31, 8, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const hostile::Bytes png = hostile::PngBomb(c.width, c.height, c.depth, c.colourType);
        if (!c.refused) {
            EXPECT_TRUE(DecodePictureBytes(png).empty());
            continue;
        }
        try {
            DecodePictureBytes(png);
            ADD_FAILURE() << "not refused";
        } catch (const OrvalisError& error) {
            EXPECT_EQ(error.what(), hostile::TooLargeMessage(c.width, c.height));
        }
    }
}

// The file is read once, so a pipe works, and the bytes read are the bytes decoded.
TEST_F(PictureFiles, ReadsAPipeOnceAndDecodesWhatItRead) {
    const cv::Mat picture = RandomPicture(CV_8UC3);
    std::vector<uint8_t> png;
    ASSERT_TRUE(cv::imencode(".png", picture, png));
    const std::string pipe = PathOf("pipe.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream(pipe, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    });
    const cv::Mat decoded = DecodePicture(pipe);
    writer.join();
    ASSERT_TRUE(SameType(decoded, picture));
    EXPECT_EQ(cv::norm(decoded, picture, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(DecodePictureBytes(png), picture, cv::NORM_INF), 0);
    EXPECT_TRUE(DecodePicture(PathOf("")).empty()); // a folder
}

// What is read of a file is bounded before it is read: a regular file by its size (a 4 GiB
// sparse PNG cost 2.1 GB and 8.5 s before it was refused) and by its holes, a device by the
// stream limit (/dev/zero took 4.2 GB).
TEST_F(PictureFiles, FilesAreBoundedBeforeTheirBytesAreRead) {
    const std::vector<uint8_t> png = hostile::PngBomb(100, 100);
    const auto sparse = [&](const std::string& name, off_t size) {
        const std::string path = WriteBytes(name, png);
        EXPECT_EQ(::truncate(path.c_str(), size), 0);
        return path;
    };
    const std::string huge = sparse("huge.png", off_t(4) << 30);
    const std::string holes = sparse("holes.png", off_t(1) << 30);
    const int file = ::open(holes.c_str(), O_RDONLY);
    const bool tellsHoles = ::lseek(file, 0, SEEK_HOLE) < (off_t(1) << 30);
    ::close(file);
    const struct {
        std::string Path;
        std::string Message;
    } cases[] = {
        {huge, "the picture file is too large: 4096 MiB, beyond the limit of 2048 MiB"},
        {holes, "the picture file has holes (parts never written) of more than 1 MiB"},
        {"/dev/zero",
         "the pipe or device gives more than 64 MiB, the most read from anything but a regular "
         "file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        if (c.Path == holes && !tellsHoles)
            continue; // a file system that cannot tell its holes has none
        try {
            ReadPictureFile(c.Path);
            ADD_FAILURE() << "read";
        } catch (const OrvalisError& error) {
            EXPECT_EQ(error.what(), c.Message);
        }
    }
}

// A JPEG must reach its end marker after its scans: whole ones open, baseline or
// progressive, with bytes after the end or a thumbnail-like segment before the frame;
// cut anywhere after the header, one is refused.
TEST_F(PictureFiles, JpegWithoutItsEndIsRefused) {
    const cv::Mat picture = hostile::BrightDisk(CV_8UC3);
    std::vector<uint8_t> baseline, progressive;
    cv::imencode(".jpg", picture, baseline);
    cv::imencode(".jpg", picture, progressive, {cv::IMWRITE_JPEG_PROGRESSIVE, 1});
    std::vector<uint8_t> trailing = baseline;
    trailing.insert(trailing.end(), {0, 0, 0xFF, 0xD8});
    // Fill bytes, a marker without a segment and a comment holding marker bytes before it.
    std::vector<uint8_t> comment = {0xFF, 0xD8, 0xFF, 0xFF, 0x01, 0xFF, 0xFE,
                                    0,    6,    0xFF, 0xD9, 0xFF, 0xDA};
    comment.insert(comment.end(), baseline.begin() + 2, baseline.end());
    for (const auto& whole : {baseline, progressive, trailing, comment})
        EXPECT_EQ(DecodePictureBytes(whole).size(), picture.size());
    for (const auto& jpeg : {baseline, progressive}) {
        for (const double share : {0.3, 0.6, 0.9, 0.999}) {
            SCOPED_TRACE(share);
            const std::vector<uint8_t> cut(jpeg.begin(),
                                           jpeg.begin() + long(share * double(jpeg.size())));
            EXPECT_THROW(DecodePictureBytes(cut), OrvalisError);
        }
    }
}

// Float samples in 0..1 read as the 16-bit picture of the same content would: times 65535,
// rounded half to even, clamped, NaN to 0.
TEST_F(PictureFiles, FloatSamplesBecomeSixteenBit) {
    const cv::Mat floats = (cv::Mat_<float>(1, 7) << 0.f, 0.5f, 1.f, 1.5f, -0.25f,
                            std::numeric_limits<float>::quiet_NaN(), 1.f / 65535);
    std::vector<uint8_t> pfm;
    ASSERT_TRUE(cv::imencode(".pfm", floats, pfm));
    const cv::Mat expected = (cv::Mat_<uint16_t>(1, 7) << 0, 32768, 65535, 65535, 0, 0, 1);
    const cv::Mat decoded = DecodePictureBytes(pfm);
    ASSERT_TRUE(SameType(decoded, expected));
    EXPECT_EQ(cv::norm(decoded, expected, cv::NORM_INF), 0);
}

// Float samples that reach beyond 255 count in a camera's units, as a stacker writes 0..65535:
// they keep their values, and what lies beyond 16 bits clips at white rather than wrapping to
// black (from 32768 up, times 65535 overflows the integers).
TEST_F(PictureFiles, FloatSamplesInCameraUnitsKeepTheirValues) {
    const cv::Mat floats = (cv::Mat_<float>(1, 7) << 0.f, 100.f, 32767.5f, 40000.f, 70000.f,
                            std::numeric_limits<float>::infinity(), -5.f);
    const cv::Mat expected = (cv::Mat_<uint16_t>(1, 7) << 0, 100, 32768, 40000, 65535, 65535, 0);
    for (const std::string extension : {".pfm", ".tif", ".exr"}) {
        SCOPED_TRACE(extension);
        cv::Mat stored = floats;
        if (extension == ".exr") // colour, the kind the library writes as floats
            cv::cvtColor(floats, stored, cv::COLOR_GRAY2BGR);
        const cv::Mat decoded = DecodePictureBytes(hostile::Encoded(extension, stored));
        ASSERT_FALSE(decoded.empty());
        cv::Mat first;
        cv::extractChannel(decoded, first, 0);
        ASSERT_TRUE(SameType(first, expected));
        EXPECT_EQ(cv::norm(first, expected, cv::NORM_INF), 0) << first;
    }
}

// Every float kind gives the 16-bit picture of the same disk: exactly where it stores
// floats as they are, within its own rounding where it does not (Radiance keeps 8 bits of
// mantissa, the colour float TIFF the library writes is LogLuv, within 2 per cent).
TEST_F(PictureFiles, FloatPicturesOfEveryKindAsTheSixteenBitOne) {
    const struct {
        std::string extension;
        int channels;
        double tolerance; // in 16-bit steps
    } cases[] = {
        {".pfm", 1, 0}, {".pfm", 3, 0},    {".exr", 3, 0},
        {".tif", 1, 0}, {".tif", 3, 1000}, {".hdr", 3, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension + " " + std::to_string(c.channels));
        const cv::Mat deep = hostile::BrightDisk(CV_16UC(c.channels));
        const cv::Mat decoded =
            DecodePictureBytes(hostile::Encoded(c.extension, hostile::FloatDisk(c.channels)));
        ASSERT_TRUE(SameType(decoded, deep));
        EXPECT_LE(cv::norm(decoded, deep, cv::NORM_INF), c.tolerance);
    }
}

// Qt decodes GIF, which the image library does not: the first frame, as 8-bit BGR.
TEST_F(PictureFiles, GifDecodesThroughQt) {
    const cv::Mat grey = hostile::BrightDisk(CV_8UC1);
    cv::Mat expected;
    cv::cvtColor(grey, expected, cv::COLOR_GRAY2BGR);
    const cv::Mat decoded = DecodePicture(WriteBytes("disk.gif", hostile::Gif(grey)));
    ASSERT_TRUE(SameType(decoded, expected));
    EXPECT_EQ(cv::norm(decoded, expected, cv::NORM_INF), 0);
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
