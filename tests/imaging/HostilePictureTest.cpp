// Hostile picture files through the whole opening (decode, working image, bitmap,
// detector): each must end with no picture, a refusal by exception, or a consistent
// opened picture; never a crash or a hang (CTest's timeout catches a hang).

#include "astro/OrvalisError.h"
#include "imaging/DiskDetector.h"
#include "imaging/IplConvert.h"
#include "imaging/PictureDecoding.h"

#include <QImage>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int kSkyThreshold = 25; // the value the window passes

// Refused: the image library's exception; Unsupported: the program's own error.
enum class Outcome { NoPicture, Refused, Unsupported, Opened };

std::ostream& operator<<(std::ostream& out, Outcome outcome) {
    const char* names[] = {"no picture", "refused by the library", "unsupported", "opened"};
    return out << names[int(outcome)];
}

// --- Building files by hand: PNG chunks with their CRC, zlib without compression. ---

uint32_t Crc32(const Bytes& bytes, size_t from) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian32(Bytes& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

void AppendChunk(Bytes& png, const char* type, const Bytes& data) {
    PutBigEndian32(png, uint32_t(data.size()));
    const size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBigEndian32(png, Crc32(png, typeAt)); // over the type and the data
}

// A zlib stream of one stored block (at most 65535 bytes) with its Adler-32.
Bytes StoredZlib(const Bytes& data) {
    Bytes stream = {0x78,
                    0x01,
                    0x01,
                    uint8_t(data.size()),
                    uint8_t(data.size() >> 8),
                    uint8_t(~data.size()),
                    uint8_t(~data.size() >> 8)};
    stream.insert(stream.end(), data.begin(), data.end());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian32(stream, (b << 16) | a);
    return stream;
}

// An 8-bit PNG of the colour type given (0 grey, 2 RGB, 4 grey+alpha, 6 RGBA), every
// sample `level`, every row with filter 0.
Bytes Png(uint32_t width, uint32_t height, uint8_t colourType, int samplesPerPixel, uint8_t level) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBigEndian32(header, width);
    PutBigEndian32(header, height);
    header.insert(header.end(), {8, colourType, 0, 0, 0}); // depth, type, methods
    AppendChunk(png, "IHDR", header);
    Bytes rows;
    for (uint32_t row = 0; row < height; ++row) {
        rows.push_back(0);
        rows.insert(rows.end(), size_t(width) * samplesPerPixel, level);
    }
    AppendChunk(png, "IDAT", StoredZlib(rows));
    AppendChunk(png, "IEND", {});
    return png;
}

// Only the header of an 8-bit grey PNG: the decoder checks the size before any sample.
Bytes PngHeaderOnly(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBigEndian32(header, width);
    PutBigEndian32(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", {0x78, 0x01});
    return png;
}

void PutLittleEndian(Bytes& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// A DICOM element in explicit little-endian form: tag, two-letter type, length, value.
void AppendElement(Bytes& file, uint16_t group, uint16_t element, const char* type,
                   const std::string& value) {
    PutLittleEndian(file, group, 2);
    PutLittleEndian(file, element, 2);
    file.insert(file.end(), type, type + 2);
    if (std::string(type) == "OB") {
        PutLittleEndian(file, 0, 2); // reserved
        PutLittleEndian(file, uint32_t(value.size()), 4);
    } else {
        PutLittleEndian(file, uint32_t(value.size()), 2);
    }
    file.insert(file.end(), value.begin(), value.end());
}

std::string UnsignedShort(uint16_t value) {
    return {char(value & 0xFF), char(value >> 8)};
}

// A valid 3 x 2 8-bit grey DICOM file, which the image library would decode.
Bytes SmallDicom() {
    Bytes file(128, 0); // preamble
    file.insert(file.end(), {'D', 'I', 'C', 'M'});
    AppendElement(file, 0x0002, 0x0010, "UI", std::string("1.2.840.10008.1.2.1\0", 20));
    AppendElement(file, 0x0028, 0x0002, "US", UnsignedShort(1)); // samples per pixel
    AppendElement(file, 0x0028, 0x0004, "CS", "MONOCHROME2 ");
    AppendElement(file, 0x0028, 0x0010, "US", UnsignedShort(2)); // rows
    AppendElement(file, 0x0028, 0x0011, "US", UnsignedShort(3)); // columns
    AppendElement(file, 0x0028, 0x0100, "US", UnsignedShort(8)); // bits allocated
    AppendElement(file, 0x0028, 0x0101, "US", UnsignedShort(8)); // bits stored
    AppendElement(file, 0x0028, 0x0102, "US", UnsignedShort(7)); // high bit
    AppendElement(file, 0x0028, 0x0103, "US", UnsignedShort(0)); // unsigned
    AppendElement(file, 0x7FE0, 0x0010, "OB", std::string(6, char(200)));
    return file;
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Encoded(const std::string& extension, const cv::Mat& picture) {
    Bytes bytes;
    EXPECT_TRUE(cv::imencode(extension, picture, bytes)) << extension;
    return bytes;
}

Bytes FirstHalf(const Bytes& bytes) {
    return Bytes(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
}

cv::Mat BrightDisk(int type) {
    cv::Mat picture(48, 64, type, cv::Scalar::all(10));
    cv::circle(picture, {32, 24}, 15, cv::Scalar::all(CV_MAT_DEPTH(type) == CV_16U ? 50000 : 200),
               cv::FILLED);
    return picture;
}

// --- The opening as the window runs it. ---

class HostilePictures : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) / ("orvalis-hostile-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes `bytes` as a file and opens it; an opened picture must be consistent. The
    // program's own error message goes to `message`.
    Outcome Open(const std::string& name, const Bytes& bytes, std::string& message) const {
        const fs::path file = folder_ / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        try {
            const cv::Mat decoded = DecodePicture(file.string());
            if (decoded.empty())
                return Outcome::NoPicture;
            const cv::Mat working = ToWorkingImage(decoded);
            QImage bitmap;
            IplImage2Bitmap(working, bitmap);
            EXPECT_EQ(bitmap.size(), QSize(decoded.cols, decoded.rows));
            const TCvBox2D box = DetectObjectBox(working, kSkyThreshold);
            EXPECT_GE(box.center.x, 0);
            EXPECT_LT(box.center.x, decoded.cols);
            EXPECT_GE(box.center.y, 0);
            EXPECT_LT(box.center.y, decoded.rows);
            return Outcome::Opened;
        } catch (const OrvalisError& error) {
            message = error.what();
            return Outcome::Unsupported;
        } catch (const cv::Exception&) {
            return Outcome::Refused;
        }
    }

private:
    fs::path folder_;
};

struct HostileCase {
    std::string file;
    Bytes bytes;
    Outcome expected;
    int channels = 0; // of an unsupported picture, as its message gives them
};

std::string ChannelsMessage(int channels) {
    return "Cannot open a picture with " + std::to_string(channels) +
           " channels: only grey (1) and colour (3) pictures are supported.";
}

TEST_F(HostilePictures, EndWithNoPictureOrARefusal) {
    const Bytes png = Encoded(".png", BrightDisk(CV_8UC3));
    const Bytes tiff = Encoded(".tif", BrightDisk(CV_16UC3));
    const Bytes bmp = Encoded(".bmp", BrightDisk(CV_8UC3));
    const std::vector<HostileCase> cases = {
        // Control: the hand-made PNG itself opens.
        {"grey.png", Png(5, 3, 0, 1, 200), Outcome::Opened},
        // Beyond the image library's limits (2^20 pixels a side, 2^30 in all): its own
        // exception. The PNG library refuses widths above 10^6 itself: no picture.
        {"too-many-pixels.png", PngHeaderOnly(1000000, 1100), Outcome::Refused},
        {"too-wide.pgm", Text("P5 1048577 1 255\n"), Outcome::Refused},
        {"too-wide.png", PngHeaderOnly(1000001, 1), Outcome::NoPicture},
        // Zero width: no picture.
        {"zero-width.png", Png(0, 3, 0, 1, 200), Outcome::NoPicture},
        {"zero-width.pgm", Text("P5 0 3 255\n"), Outcome::NoPicture},
        // Two channels (grey and alpha) and four (colour and alpha): the program refuses.
        {"grey-alpha.png", Png(5, 3, 4, 2, 200), Outcome::Unsupported, 4}, // made BGRA
        {"grey-alpha.pam",
         Text("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\n"
              "TUPLTYPE GRAYSCALE_ALPHA\nENDHDR\nabcd"),
         Outcome::Unsupported, 2},
        {"alpha.png", Encoded(".png", BrightDisk(CV_8UC4)), Outcome::Unsupported, 4},
        {"alpha16.tif", Encoded(".tif", BrightDisk(CV_16UC4)), Outcome::Unsupported, 4},
        // Truncated files.
        {"cut.png", FirstHalf(png), Outcome::NoPicture},
        {"cut.tif", FirstHalf(tiff), Outcome::NoPicture},
        {"cut.bmp", FirstHalf(bmp), Outcome::NoPicture},
        // The JPEG library fills what is missing with grey: a whole picture opens.
        {"cut.jpg", FirstHalf(Encoded(".jpg", BrightDisk(CV_8UC3))), Outcome::Opened},
        {"cut-header.png", Bytes(png.begin(), png.begin() + 20), Outcome::NoPicture},
        {"empty.png", Bytes(), Outcome::NoPicture},
        // The medical decoder trusts the file's lengths (a few hundred bytes can make it
        // fill 2 GB): files with the DICOM mark are never decoded, even valid ones.
        {"small.dcm", SmallDicom(), Outcome::NoPicture},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::string message;
        EXPECT_EQ(Open(c.file, c.bytes, message), c.expected);
        if (c.expected == Outcome::Unsupported) {
            EXPECT_EQ(message, ChannelsMessage(c.channels));
        }
    }
}

} // namespace
