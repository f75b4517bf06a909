// Writes the picture fuzz target's seed corpus into the folder given: a small bright disk
// on a dark sky in every form the decoder reads (grey, colour, alpha, 8 and 16 bits,
// float), each format the library encodes, truncated copies, headers announcing
// pictures beyond the decoder's limits, and every hostile file of the tests (bombs, cut
// JPEG and PNG, float pictures, GIF, DICOM). Deterministic: the same bytes on every run, so
// nothing binary is kept in the repository.

#include "support/HostilePictureFiles.h"
#include "support/SerWriter.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const cv::Size kSeedSize_px(48, 32);

// A tilted elliptic disk, brighter than the detector's threshold, on a dark sky.
cv::Mat DiskPicture(int depth, int channels) {
    cv::Mat bgr(kSeedSize_px, CV_8UC3, cv::Scalar::all(8));
    cv::ellipse(bgr, {22, 15}, {14, 9}, 30, 0, 360, cv::Scalar(180, 200, 220), cv::FILLED);
    cv::Mat picture;
    if (channels == 1)
        cv::cvtColor(bgr, picture, cv::COLOR_BGR2GRAY);
    else if (channels == 4)
        cv::cvtColor(bgr, picture, cv::COLOR_BGR2BGRA);
    else
        picture = bgr;
    const double scale = depth == CV_16U ? 257.0 : depth == CV_32F ? 1.0 / 255 : 1.0;
    picture.convertTo(picture, CV_MAKETYPE(depth, channels), scale);
    return picture;
}

struct EncodedSeed {
    const char* name;
    int depth;
    int channels;
};

// One seed per form and format; the extension picks the encoder.
const EncodedSeed kEncodedSeeds[] = {
    {"grey8.png", CV_8U, 1},     {"grey16.png", CV_16U, 1},  {"colour8.png", CV_8U, 3},
    {"colour16.png", CV_16U, 3}, {"alpha8.png", CV_8U, 4},   {"alpha16.png", CV_16U, 4},
    {"colour8.jpg", CV_8U, 3},   {"grey8.jpg", CV_8U, 1},    {"colour8.bmp", CV_8U, 3},
    {"grey8.bmp", CV_8U, 1},     {"colour8.tif", CV_8U, 3},  {"colour16.tif", CV_16U, 3},
    {"grey16.tif", CV_16U, 1},   {"alpha8.tif", CV_8U, 4},   {"float32.tif", CV_32F, 3},
    {"colour8.webp", CV_8U, 3},  {"alpha8.webp", CV_8U, 4},  {"grey8.pgm", CV_8U, 1},
    {"grey16.pgm", CV_16U, 1},   {"colour8.ppm", CV_8U, 3},  {"grey1.pbm", CV_8U, 1},
    {"colour8.ras", CV_8U, 3},   {"float32.pfm", CV_32F, 3}, {"float32.hdr", CV_32F, 3},
    {"colour8.jp2", CV_8U, 3},   {"float32.exr", CV_32F, 3}, {"grey32.tif", CV_32F, 1},
};

// Of these, a cut copy keeps the first half of the bytes.
const char* const kTruncatedSeeds[] = {"colour8.png", "colour8.jpg", "colour16.tif", "colour8.bmp",
                                       "colour8.webp"};

void Write(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Put32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// A 24-bit BMP header of the given size, without its pixels.
Bytes BitmapHeader(int32_t width, int32_t height) {
    Bytes header(54, 0);
    header[0] = 'B';
    header[1] = 'M';
    Put32(header, 2, 54);  // file size
    Put32(header, 10, 54); // offset of the pixels
    Put32(header, 14, 40); // size of the info header
    Put32(header, 18, uint32_t(width));
    Put32(header, 22, uint32_t(height));
    header[26] = 1;  // planes
    header[28] = 24; // bits per pixel
    return header;
}

// Netpbm headers are text: the size is easy to push to the limits.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A FITS file written card by card: 8-bit grey, the disk, a capture time and pixel size.
Bytes FitsSeed() {
    constexpr size_t kBlock = 2880, kCard = 80;
    const cv::Mat grey = DiskPicture(CV_8U, 1);
    const std::string cards[] = {
        "SIMPLE  =                    T",
        "BITPIX  =                    8",
        "NAXIS   =                    2",
        "NAXIS1  =                   " + std::to_string(grey.cols),
        "NAXIS2  =                   " + std::to_string(grey.rows),
        "DATE-OBS= '2021-07-15T21:30:24'",
        "XPIXSZ  =                  2.9",
        "OBJECT  = 'Jupiter '",
        "END",
    };
    Bytes bytes;
    for (const std::string& card : cards) {
        std::string padded = card;
        padded.resize(kCard, ' ');
        bytes.insert(bytes.end(), padded.begin(), padded.end());
    }
    bytes.resize((bytes.size() + kBlock - 1) / kBlock * kBlock, ' ');
    for (int row = 0; row < grey.rows; ++row)
        bytes.insert(bytes.end(), grey.ptr(row), grey.ptr(row) + grey.cols);
    bytes.resize((bytes.size() + kBlock - 1) / kBlock * kBlock, 0);
    return bytes;
}

// A three-frame SER video of the disk, 16-bit, with its trailer of times, and a copy cut
// inside its last frame.
Bytes SerSeed() {
    serfile::TSerLayout layout;
    layout.Width = kSeedSize_px.width;
    layout.Height = kSeedSize_px.height;
    layout.Bits = 16;
    layout.StartUtcTicks = serfile::Ticks(2021, 7, 15, 21, 30, 0);
    const cv::Mat frame = DiskPicture(CV_16U, 1);
    for (int i = 0; i < 3; ++i)
        layout.FrameTicks.push_back(serfile::Ticks(2021, 7, 15, 21, 30, i));
    return serfile::SerBytes(layout, {frame, frame, frame});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    int written = 0;
    for (const EncodedSeed& seed : kEncodedSeeds) {
        Bytes bytes;
        const std::string extension = fs::path(seed.name).extension().string();
        if (!cv::imencode(extension, DiskPicture(seed.depth, seed.channels), bytes)) {
            std::fprintf(stderr, "cannot encode %s\n", seed.name);
            return 1;
        }
        Write(folder / seed.name, bytes);
        ++written;
        for (const char* truncated : kTruncatedSeeds)
            if (std::string(truncated) == seed.name) {
                Write(folder / ("cut-" + std::string(seed.name)),
                      Bytes(bytes.begin(), bytes.begin() + long(bytes.size() / 2)));
                ++written;
            }
    }
    const std::pair<const char*, Bytes> handMade[] = {
        {"huge.bmp", BitmapHeader(100000, 100000)},
        {"zero-width.bmp", BitmapHeader(0, 32)},
        {"upside-down.bmp", BitmapHeader(4, -2)},
        {"huge.pgm", Text("P5 1048577 1 255\n")},
        {"zero-width.pgm", Text("P5 0 4 255\n")},
        {"two-pixels.ppm", Text("P3 2 1 65535\n0 1 2 65535 40000 3\n")},
        {"grey8.fits", FitsSeed()},
        {"grey16.ser", SerSeed()},
        {"cut-grey16.ser",
         [] {
             Bytes bytes = SerSeed();
             bytes.resize(bytes.size() - 3 * 8 - 100);
             return bytes;
         }()},
    };
    for (const auto& [name, bytes] : handMade) {
        Write(folder / name, bytes);
        ++written;
    }
    for (const hostile::THostileFile& file : hostile::HostilePictureFiles()) {
        Write(folder / ("hostile-" + file.Name), file.Content);
        ++written;
    }
    std::printf("%d seeds in %s\n", written, folder.c_str());
    return 0;
}
