// Writes a fuzz target's seed corpus into the folder given, for the target the program is
// built for (ORVALIS_SEEDS: picture, fits, ser or exif), with the writers the tests use:
//   picture  a small bright disk on a dark sky in every form the decoder reads (grey,
//            colour, alpha, 8 and 16 bits, float), each format the library encodes,
//            truncated copies, headers announcing pictures beyond the decoder's limits, and
//            every hostile file of the tests (bombs, cut JPEG and PNG, float, GIF, DICOM)
//   fits     cfitsio's files of every sample form, compression, plane count and mosaic, with
//            header facts, and headers written card by card that cfitsio must not see
//   ser      videos of every colour layout and depth, with and without their trailer, cut
//   exif     pictures whose EXIF block exiv2 wrote, with every form of capture time
// Every kind also gets the inputs that once crashed a reader (tests/data/hostile), kept as
// regression seeds. Deterministic: the same bytes on every run, so nothing binary is kept
// in the repository but those.

#include "support/ExifTestFiles.h"
#include "support/FitsCards.h"
#include "support/FitsTestFiles.h"
#include "support/HostilePictureFiles.h"
#include "support/SerWriter.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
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
    const cv::Mat grey = DiskPicture(CV_8U, 1);
    std::vector<std::string> cards = fitscards::ImageCards(8, {grey.cols, grey.rows});
    cards.push_back(fitscards::Card("DATE-OBS", "'2021-07-15T21:30:24'"));
    cards.push_back(fitscards::Card("XPIXSZ", "2.9"));
    cards.push_back(fitscards::Card("OBJECT", "'Jupiter '"));
    return fitscards::Hdu(cards, Bytes(grey.datastart, grey.dataend));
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

void WriteSeed(const fs::path& folder, const std::string& name, const Bytes& bytes, int& written) {
    Write(folder / name, bytes);
    ++written;
}

int PictureSeeds(const fs::path& folder) {
    int written = 0;
    for (const EncodedSeed& seed : kEncodedSeeds) {
        Bytes bytes;
        const std::string extension = fs::path(seed.name).extension().string();
        if (!cv::imencode(extension, DiskPicture(seed.depth, seed.channels), bytes))
            throw std::runtime_error(std::string("cannot encode ") + seed.name);
        WriteSeed(folder, seed.name, bytes, written);
        for (const char* truncated : kTruncatedSeeds)
            if (std::string(truncated) == seed.name)
                WriteSeed(folder, "cut-" + std::string(seed.name),
                          Bytes(bytes.begin(), bytes.begin() + long(bytes.size() / 2)), written);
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
    for (const auto& [name, bytes] : handMade)
        WriteSeed(folder, name, bytes, written);
    for (const hostile::THostileFile& file : hostile::HostilePictureFiles())
        WriteSeed(folder, "hostile-" + file.Name, file.Content, written);
    return written;
}

// --- FITS: cfitsio's own files, then headers no library writes. ---

struct FitsSeedCase {
    const char* Name;
    fitsfile_test::TFitsLayout Layout;
    int Planes;
};

const FitsSeedCase kFitsSeeds[] = {
    {"byte.fits", {.ImageType = BYTE_IMG}, 1},
    {"short.fits", {.ImageType = SHORT_IMG}, 1},
    {"ushort.fits", {.ImageType = USHORT_IMG}, 1},
    {"long.fits", {.ImageType = LONG_IMG}, 1},
    {"ulong.fits", {.ImageType = ULONG_IMG}, 1},
    {"float.fits", {.ImageType = FLOAT_IMG}, 1},
    {"double.fits", {.ImageType = DOUBLE_IMG}, 1},
    {"scaled.fits", {.ImageType = SHORT_IMG, .Bscale = 2, .Bzero = 100}, 1},
    {"rgb.fits", {.ImageType = USHORT_IMG}, 3},
    {"rice.fits", {.ImageType = USHORT_IMG, .Compressed = true}, 1},
    {"rice-rgb.fits", {.ImageType = USHORT_IMG, .Compressed = true}, 3},
    {"gzip-float.fits", {.ImageType = FLOAT_IMG, .Compressed = true}, 1},
    // cfitsio compresses only samples given in the image's own type: unsigned 16-bit here.
    {"gzip2.fits", {.ImageType = USHORT_IMG, .Compressed = true, .Compression = GZIP_2}, 1},
    {"hcompress.fits",
     {.ImageType = USHORT_IMG, .Compressed = true, .Compression = HCOMPRESS_1},
     1},
    {"plio.fits", {.ImageType = USHORT_IMG, .Compressed = true, .Compression = PLIO_1}, 1},
    {"bayer.fits",
     {.ImageType = USHORT_IMG,
      .Texts = {{"BAYERPAT", "RGGB"}, {"ROWORDER", "TOP-DOWN"}},
      .Numbers = {{"XBAYROFF", 1}, {"YBAYROFF", 0}}},
     1},
    {"facts.fits",
     {.ImageType = USHORT_IMG,
      .Texts = {{"DATE-OBS", "2021-07-15T21:30:20"},
                {"OBJECT", "Jupiter"},
                {"SITELONG", "-3 41 30"}},
      .Numbers = {{"EXPTIME", 8}, {"XPIXSZ", 2.9}, {"APTDIA", 355.6}},
      .Primary = {{"TELESCOP", "C14"}}},
     1},
};

// Headers for the checks that guard cfitsio, each a step from a file it reads.
std::vector<std::pair<std::string, Bytes>> FitsHeaderSeeds() {
    using fitscards::Card;
    using fitscards::ImageCards;
    std::vector<std::string> compressed = {Card("XTENSION", "'BINTABLE'"),
                                           Card("BITPIX", "8"),
                                           Card("NAXIS", "2"),
                                           Card("NAXIS1", "8"),
                                           Card("NAXIS2", "1"),
                                           Card("PCOUNT", "0"),
                                           Card("GCOUNT", "1"),
                                           Card("TFIELDS", "1"),
                                           Card("TFORM1", "'1PB(0)'"),
                                           Card("ZIMAGE", "T"),
                                           Card("ZCMPTYPE", "'RICE_1'"),
                                           Card("ZBITPIX", "16"),
                                           Card("ZNAXIS", "2"),
                                           Card("ZNAXIS1", "48"),
                                           Card("ZNAXIS2", "32")};
    Bytes tiled = fitscards::Hdu(ImageCards(8, {}));
    fitscards::AppendHdu(tiled, compressed, Bytes(8, 0));
    Bytes extension = fitscards::Hdu(ImageCards(8, {}));
    fitscards::AppendHdu(extension, ImageCards(16, {48, 32}, true), Bytes(48 * 32 * 2, 0));
    return {{"header-image.fits", fitscards::Hdu(ImageCards(-32, {48, 32, 3}))},
            {"header-tiled.fits", tiled},
            {"header-extension.fits", extension}};
}

int FitsSeeds(const fs::path& folder) {
    int written = 0;
    // Samples as large as the type holds: 8 bits in a byte, 15 in a signed short, else 16.
    const cv::Mat deep = DiskPicture(CV_16U, 1), shallow = DiskPicture(CV_8U, 1);
    const cv::Mat signed16 = deep / 2;
    const std::string scratch = (folder / ".scratch.fits").string();
    for (const FitsSeedCase& seed : kFitsSeeds) {
        const int type = seed.Layout.ImageType;
        const cv::Mat& plane = type == BYTE_IMG ? shallow : type == SHORT_IMG ? signed16 : deep;
        const std::vector<cv::Mat> planes(size_t(seed.Planes), plane);
        WriteSeed(folder, seed.Name, fitsfile_test::FitsBytes(scratch, planes, seed.Layout),
                  written);
    }
    fs::remove(scratch);
    WriteSeed(folder, "grey8.fits", FitsSeed(), written);
    for (const auto& [name, bytes] : FitsHeaderSeeds())
        WriteSeed(folder, name, bytes, written);
    return written;
}

// --- SER: every layout the reader reads. ---

int SerSeeds(const fs::path& folder) {
    struct SerSeedCase {
        const char* Name;
        int32_t ColourId, Bits, EndianFlag;
        int Type;
    };
    const SerSeedCase cases[] = {
        {"mono8.ser", 0, 8, 0, CV_8UC1},       {"mono16.ser", 0, 16, 0, CV_16UC1},
        {"mono12-be.ser", 0, 12, 1, CV_16UC1}, {"rgb8.ser", 100, 8, 0, CV_8UC3},
        {"bgr16.ser", 101, 16, 1, CV_16UC3},   {"bayer8.ser", 8, 8, 0, CV_8UC1},
        {"bayer16.ser", 11, 16, 0, CV_16UC1},
    };
    int written = 0;
    for (const SerSeedCase& c : cases) {
        serfile::TSerLayout layout{.ColourId = c.ColourId,
                                   .EndianFlag = c.EndianFlag,
                                   .Width = kSeedSize_px.width,
                                   .Height = kSeedSize_px.height,
                                   .Bits = c.Bits,
                                   .StartUtcTicks = serfile::Ticks(2021, 7, 15, 21, 30, 0)};
        cv::Mat frame = DiskPicture(CV_MAT_DEPTH(c.Type), CV_MAT_CN(c.Type));
        WriteSeed(folder, c.Name, serfile::SerBytes(layout, {frame, frame}), written);
    }
    Bytes claimed = serfile::SerBytes({.Width = 4, .Height = 4, .FrameCount = 1 << 27},
                                      {cv::Mat(4, 4, CV_8UC1, cv::Scalar(9))});
    WriteSeed(folder, "claims-more.ser", claimed, written);
    WriteSeed(folder, "trailer.ser", SerSeed(), written);
    Bytes cut = SerSeed();
    cut.resize(cut.size() - 3 * 8 - 100);
    WriteSeed(folder, "cut.ser", cut, written);
    return written;
}

// --- EXIF: exiv2's blocks in each kind it writes. ---

int ExifSeeds(const fs::path& folder) {
    const std::map<std::string, std::string> times[] = {
        {{"Exif.Photo.DateTimeOriginal", "2021:07:15 23:30:24"},
         {"Exif.Photo.SubSecTimeOriginal", "25"},
         {"Exif.Photo.OffsetTimeOriginal", "+02:00"}},
        {{"Exif.Photo.DateTimeOriginal", "2021:07:15 23:30:24"}},
        {{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}},
        {{"Exif.Image.DateTime", "2021:07:15 23:30:24"}, {"Exif.Image.Model", "Camera"}},
    };
    int written = 0;
    for (const char* extension : {".jpg", ".png", ".tif", ".webp"}) {
        for (size_t i = 0; i < std::size(times); ++i) {
            WriteSeed(folder, "exif" + std::to_string(i) + extension,
                      exiffile_test::EncodedWithExif(extension, DiskPicture(CV_8U, 3), times[i]),
                      written);
        }
    }
    return written;
}

// The inputs that once crashed a reader, whichever target they were found by.
int RegressionSeeds(const fs::path& folder) {
    int written = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(ORVALIS_HOSTILE_DATA)) {
        fs::copy_file(entry.path(), folder / ("regression-" + entry.path().filename().string()),
                      fs::copy_options::overwrite_existing);
        ++written;
    }
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    const std::string kind = ORVALIS_SEEDS;
    try {
        const int written = (kind == "fits"   ? FitsSeeds(folder)
                             : kind == "ser"  ? SerSeeds(folder)
                             : kind == "exif" ? ExifSeeds(folder)
                                              : PictureSeeds(folder)) +
                            RegressionSeeds(folder);
        std::printf("%d %s seeds in %s\n", written, kind.c_str(), folder.c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
