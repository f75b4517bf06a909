#pragma once

// Hostile picture files made byte by byte in the tests (nothing binary is kept): too large
// for the decoder, zero width, 2 or 4 channels, truncated, DICOM; each with the way an
// opening must end. Shared by the imaging, window and command-line tests.

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace hostile {

using Bytes = std::vector<uint8_t>;

// How the opening of a file ends. Refused: the decode call itself throws (the library's
// size limits); NoPicture: the decoder gives no picture; Unsupported: the program refuses
// the picture's channel count; Opened: a whole picture opens.
enum class TOutcome { NoPicture, Refused, Unsupported, Opened };

inline std::ostream& operator<<(std::ostream& out, TOutcome outcome) {
    const char* names[] = {"no picture", "refused by the decoder", "unsupported", "opened"};
    return out << names[int(outcome)];
}

struct THostileFile {
    std::string Name; // its extension tells the decoder nothing: the content does
    Bytes Content;
    TOutcome Outcome;
    int Channels = 0; // of an unsupported picture, as its message gives them
};

// --- PNG chunks with their CRC, zlib without compression. ---

inline uint32_t Crc32(const Bytes& bytes, size_t from) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void PutBigEndian32(Bytes& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

inline void AppendChunk(Bytes& png, const char* type, const Bytes& data) {
    PutBigEndian32(png, uint32_t(data.size()));
    const size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBigEndian32(png, Crc32(png, typeAt)); // over the type and the data
}

// A zlib stream of one stored block (at most 65535 bytes) with its Adler-32.
inline Bytes StoredZlib(const Bytes& data) {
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

inline Bytes PngSignature() {
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

// An 8-bit PNG of the colour type given (0 grey, 2 RGB, 4 grey+alpha, 6 RGBA), every
// sample `level`, every row with filter 0.
inline Bytes Png(uint32_t width, uint32_t height, uint8_t colourType, int samplesPerPixel,
                 uint8_t level) {
    Bytes png = PngSignature();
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
inline Bytes PngHeaderOnly(uint32_t width, uint32_t height) {
    Bytes png = PngSignature();
    Bytes header;
    PutBigEndian32(header, width);
    PutBigEndian32(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", {0x78, 0x01});
    return png;
}

inline void PutLittleEndian(Bytes& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// A 24-bit BMP header of the given size, without its pixels.
inline Bytes BitmapHeader(int32_t width, int32_t height) {
    Bytes header = {'B', 'M'};
    PutLittleEndian(header, 54, 4); // file size
    PutLittleEndian(header, 0, 4);  // reserved
    PutLittleEndian(header, 54, 4); // offset of the pixels
    PutLittleEndian(header, 40, 4); // size of the info header
    PutLittleEndian(header, uint32_t(width), 4);
    PutLittleEndian(header, uint32_t(height), 4);
    PutLittleEndian(header, 1, 2);  // planes
    PutLittleEndian(header, 24, 2); // bits per pixel
    header.resize(54, 0);
    return header;
}

// A DICOM element in explicit little-endian form: tag, two-letter type, length, value.
inline void AppendElement(Bytes& file, uint16_t group, uint16_t element, const char* type,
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

inline std::string UnsignedShort(uint16_t value) {
    return {char(value & 0xFF), char(value >> 8)};
}

// A valid 3 x 2 8-bit grey DICOM file, which the image library would decode.
inline Bytes SmallDicom() {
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

inline Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes Encoded(const std::string& extension, const cv::Mat& picture) {
    Bytes bytes;
    cv::imencode(extension, picture, bytes);
    return bytes;
}

inline Bytes FirstHalf(const Bytes& bytes) {
    return Bytes(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
}

// A 64 x 48 picture with a bright disk of radius 15 at (32, 24) on a dark sky.
inline cv::Mat BrightDisk(int type) {
    cv::Mat picture(48, 64, type, cv::Scalar::all(10));
    cv::circle(picture, {32, 24}, 15, cv::Scalar::all(CV_MAT_DEPTH(type) == CV_16U ? 50000 : 200),
               cv::FILLED);
    return picture;
}

// Every hostile file with the end its opening must come to.
inline std::vector<THostileFile> HostilePictureFiles() {
    const Bytes png = Encoded(".png", BrightDisk(CV_8UC3));
    const Bytes tiff = Encoded(".tif", BrightDisk(CV_16UC3));
    const Bytes bmp = Encoded(".bmp", BrightDisk(CV_8UC3));
    return {
        // Beyond the image library's limits (2^20 pixels a side, 2^30 in all): the decode
        // call throws. The PNG library refuses widths above 10^6 itself: no picture.
        {"too-many-pixels.png", PngHeaderOnly(1000000, 1100), TOutcome::Refused},
        {"too-large.bmp", BitmapHeader(100000, 100000), TOutcome::Refused},
        {"too-wide.pgm", Text("P5 1048577 1 255\n"), TOutcome::Refused},
        {"too-wide.png", PngHeaderOnly(1000001, 1), TOutcome::NoPicture},
        // Zero width: no picture.
        {"zero-width.png", Png(0, 3, 0, 1, 200), TOutcome::NoPicture},
        {"zero-width.pgm", Text("P5 0 3 255\n"), TOutcome::NoPicture},
        {"zero-width.bmp", BitmapHeader(0, 32), TOutcome::NoPicture},
        // Two channels (grey and alpha) and four (colour and alpha): the program refuses.
        {"grey-alpha.png", Png(5, 3, 4, 2, 200), TOutcome::Unsupported, 4}, // made BGRA
        {"grey-alpha.pam",
         Text("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\n"
              "TUPLTYPE GRAYSCALE_ALPHA\nENDHDR\nabcd"),
         TOutcome::Unsupported, 2},
        {"alpha.png", Encoded(".png", BrightDisk(CV_8UC4)), TOutcome::Unsupported, 4},
        {"alpha16.tif", Encoded(".tif", BrightDisk(CV_16UC4)), TOutcome::Unsupported, 4},
        // Truncated files.
        {"cut.png", FirstHalf(png), TOutcome::NoPicture},
        {"cut.tif", FirstHalf(tiff), TOutcome::NoPicture},
        {"cut.bmp", FirstHalf(bmp), TOutcome::NoPicture},
        {"cut-header.png", Bytes(png.begin(), png.begin() + 20), TOutcome::NoPicture},
        {"empty.png", Bytes(), TOutcome::NoPicture},
        // The JPEG library fills what is missing with grey: a whole picture opens.
        {"cut.jpg", FirstHalf(Encoded(".jpg", BrightDisk(CV_8UC3))), TOutcome::Opened},
        // The medical decoder trusts the file's lengths (a few hundred bytes can make it
        // fill 2 GB): files with the DICOM mark are never decoded, even valid ones.
        {"small.dcm", SmallDicom(), TOutcome::NoPicture},
    };
}

inline std::string ChannelsMessage(int channels) {
    return "Cannot open a picture with " + std::to_string(channels) +
           " channels: only grey (1) and colour (3) pictures are supported.";
}

} // namespace hostile
