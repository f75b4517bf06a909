#include "imaging/PictureHeader.h"

#include "imaging/TextPictureHeader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using Bytes = std::span<const uint8_t>;
using Header = std::optional<TPictureHeader>;

bool StartsWith(Bytes bytes, std::string_view prefix, size_t at = 0) {
    return bytes.size() >= at + prefix.size() &&
           std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

// Unsigned integers of `count` bytes at `at`; nullopt past the end.
std::optional<uint64_t> BigEndian(Bytes bytes, size_t at, int count) {
    if (bytes.size() < at + size_t(count))
        return std::nullopt;
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[at + size_t(i)];
    return value;
}

std::optional<uint64_t> LittleEndian(Bytes bytes, size_t at, int count) {
    if (bytes.size() < at + size_t(count))
        return std::nullopt;
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[at + size_t(i)];
    return value;
}

int64_t Signed32(uint64_t value) {
    return int64_t(int32_t(uint32_t(value)));
}

// --- PNG: the IHDR chunk, then the chunks walked by their lengths to IEND. ---

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

Header PngHeader(Bytes bytes) {
    const auto width = BigEndian(bytes, 16, 4), height = BigEndian(bytes, 20, 4);
    if (!StartsWith(bytes, "IHDR", 12) || !width || bytes.size() < 26)
        return std::nullopt;
    const bool deep = bytes[24] > 8;
    const uint8_t colourType = bytes[25];
    bool transparency = false, complete = false;
    for (size_t at = 8; !complete;) {
        const auto length = BigEndian(bytes, at, 4);
        if (!length || bytes.size() < at + 8)
            break;
        transparency |= StartsWith(bytes, "tRNS", at + 4);
        complete = StartsWith(bytes, "IEND", at + 4);
        at += 12 + *length; // length, type, data, CRC
    }
    // Grey stays one channel; a palette or transparency makes the decoder add colour and alpha.
    const int64_t channels = colourType == 0 && !transparency ? 1 : 4;
    return TPictureHeader{TPictureKindId::Png, int64_t(*width), int64_t(*height),
                          channels * (deep ? 2 : 1), complete};
}

// --- JPEG: the markers walked to the frame header, then the scans to EOI. ---

constexpr uint8_t kMarker = 0xFF, kEndOfImage = 0xD9, kStartOfScan = 0xDA;

bool IsStandalone(uint8_t marker) {
    return (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01 || marker == kMarker;
}

bool IsFrameHeader(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The offset just past the marker segment at `at` (its marker and length included).
std::optional<size_t> PastSegment(Bytes bytes, size_t at) {
    const auto length = BigEndian(bytes, at + 2, 2);
    if (!length || *length < 2)
        return std::nullopt;
    return at + 2 + *length;
}

// Inside the entropy-coded data a marker byte is followed by 0 (a stuffed byte), a restart
// marker or fill: anything else is a marker, EOI the end.
bool ReachesEndOfImage(Bytes bytes, size_t at) {
    while (at + 1 < bytes.size()) {
        if (bytes[at] != kMarker || bytes[at + 1] == 0 || IsStandalone(bytes[at + 1])) {
            ++at;
            continue;
        }
        if (bytes[at + 1] == kEndOfImage)
            return true;
        const auto next = PastSegment(bytes, at);
        if (!next)
            return false;
        at = *next;
    }
    return false;
}

Header JpegHeader(Bytes bytes) {
    TPictureHeader header{TPictureKindId::Jpeg, 0, 0, 0, false};
    size_t at = 2;
    while (at + 1 < bytes.size() && bytes[at] == kMarker) {
        const uint8_t marker = bytes[at + 1];
        if (IsStandalone(marker)) {
            at += marker == kMarker ? 1 : 2; // a fill byte, or a marker without a segment
            continue;
        }
        if (IsFrameHeader(marker) && header.Width == 0) {
            const auto height = BigEndian(bytes, at + 5, 2), width = BigEndian(bytes, at + 7, 2);
            const auto components = BigEndian(bytes, at + 9, 1);
            if (!height || !width || !components)
                return std::nullopt;
            header.Width = int64_t(*width);
            header.Height = int64_t(*height);
            header.BytesPerPixel = *components == 1 ? 1 : 3; // colour comes out as BGR
        }
        const auto next = PastSegment(bytes, at);
        if (!next)
            break;
        if (marker == kStartOfScan) {
            header.Complete = ReachesEndOfImage(bytes, *next);
            return header.Width > 0 ? Header(header) : std::nullopt;
        }
        at = *next;
    }
    // Cut before its first scan: the frame header, when read, gives the size.
    return header.Width > 0 ? Header(header) : std::nullopt;
}

// --- Binary headers at fixed places. ---

Header BitmapHeader(Bytes bytes) {
    const auto infoSize = LittleEndian(bytes, 14, 4);
    if (!infoSize)
        return std::nullopt;
    const bool core = *infoSize == 12; // the oldest form: 16-bit sizes
    const auto width = LittleEndian(bytes, 18, core ? 2 : 4);
    const auto height = LittleEndian(bytes, core ? 20 : 22, core ? 2 : 4);
    const auto bits = LittleEndian(bytes, core ? 24 : 28, 2);
    if (!width || !height || !bits)
        return std::nullopt;
    const int64_t w = core ? int64_t(*width) : Signed32(*width);
    const int64_t h = core ? int64_t(*height) : Signed32(*height);
    return TPictureHeader{TPictureKindId::Bmp, w, h < 0 ? -h : h, *bits == 32 ? 4 : 3};
}

Header SunRasterHeader(Bytes bytes) {
    const auto width = BigEndian(bytes, 4, 4), height = BigEndian(bytes, 8, 4);
    if (!width || !height)
        return std::nullopt;
    return TPictureHeader{TPictureKindId::SunRaster, int64_t(*width), int64_t(*height), 3};
}

// The dataWindow attribute, found by walking the attributes (name, type, size, value).
Header ExrHeader(Bytes bytes) {
    constexpr size_t kNameLimit = 256;
    size_t at = 8; // magic number and version
    while (at < bytes.size() && bytes[at] != 0) {
        const auto nameEnd =
            std::find(bytes.begin() + long(at),
                      bytes.begin() + long(std::min(bytes.size(), at + kNameLimit)), uint8_t(0));
        const size_t typeAt = size_t(nameEnd - bytes.begin()) + 1;
        const auto typeEnd = std::find(
            bytes.begin() + long(std::min(bytes.size(), typeAt)),
            bytes.begin() + long(std::min(bytes.size(), typeAt + kNameLimit)), uint8_t(0));
        const size_t sizeAt = size_t(typeEnd - bytes.begin()) + 1;
        const auto size = LittleEndian(bytes, sizeAt, 4);
        if (!size)
            return std::nullopt;
        if (StartsWith(bytes, std::string_view("dataWindow\0box2i\0", 17), at)) {
            const auto x0 = LittleEndian(bytes, sizeAt + 4, 4),
                       y0 = LittleEndian(bytes, sizeAt + 8, 4);
            const auto x1 = LittleEndian(bytes, sizeAt + 12, 4),
                       y1 = LittleEndian(bytes, sizeAt + 16, 4);
            if (!y1)
                return std::nullopt;
            return TPictureHeader{TPictureKindId::OpenExr, Signed32(*x1) - Signed32(*x0) + 1,
                                  Signed32(*y1) - Signed32(*y0) + 1, 4 * 4};
        }
        at = sizeAt + 4 + *size;
    }
    return std::nullopt;
}

// A JPEG 2000 codestream's SIZ segment: the reference grid less its offset.
Header CodestreamHeader(Bytes bytes) {
    const auto xs = BigEndian(bytes, 8, 4), ys = BigEndian(bytes, 12, 4);
    const auto xo = BigEndian(bytes, 16, 4), yo = BigEndian(bytes, 20, 4);
    if (!yo)
        return std::nullopt;
    return TPictureHeader{TPictureKindId::Jpeg2000, int64_t(*xs) - int64_t(*xo),
                          int64_t(*ys) - int64_t(*yo), 4 * 2};
}

// The JP2 file's boxes walked to the image header box inside the header box.
Header Jp2Header(Bytes bytes) {
    size_t at = 0, end = bytes.size();
    while (at + 8 <= end) {
        const auto length = BigEndian(bytes, at, 4);
        size_t header = 8, boxLength = size_t(*length);
        if (*length == 1) {
            const auto wide = BigEndian(bytes, at + 8, 8);
            if (!wide)
                return std::nullopt;
            header = 16;
            boxLength = size_t(*wide);
        } else if (*length == 0) {
            boxLength = end - at; // to the end
        }
        if (boxLength < header || boxLength > end - at)
            return std::nullopt;
        if (StartsWith(bytes, "jp2h", at + 4)) {
            end = std::min(end, at + boxLength);
            at += header; // into the super box
            continue;
        }
        if (StartsWith(bytes, "ihdr", at + 4)) {
            const auto height = BigEndian(bytes, at + header, 4);
            const auto width = BigEndian(bytes, at + header + 4, 4);
            if (!width)
                return std::nullopt;
            return TPictureHeader{TPictureKindId::Jpeg2000, int64_t(*width), int64_t(*height),
                                  4 * 2};
        }
        at += boxLength;
    }
    return std::nullopt;
}

// --- Through Qt's readers, which read only the header for the size. ---

Header QtHeader(Bytes bytes, const char* format, TPictureKindId kind, int64_t leastBytesPerPixel) {
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    qsizetype(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    const QImage::Format form = reader.imageFormat();
    const int64_t qtBytes =
        form == QImage::Format_Invalid ? 16 : QImage::toPixelFormat(form).bitsPerPixel() / 8;
    return TPictureHeader{kind, size.width(), size.height(), std::max(qtBytes, leastBytesPerPixel)};
}

bool IsWebP(Bytes bytes) {
    return StartsWith(bytes, "RIFF") && StartsWith(bytes, "WEBPVP8", 8);
}

} // namespace

std::optional<TPictureHeader> ReadPictureHeader(std::span<const uint8_t> bytes) {
    if (StartsWith(bytes, kPngSignature))
        return PngHeader(bytes);
    if (StartsWith(bytes, "\xFF\xD8\xFF"))
        return JpegHeader(bytes);
    if (StartsWith(bytes, "BM"))
        return BitmapHeader(bytes);
    if (StartsWith(bytes, "II*\0") || StartsWith(bytes, std::string_view("MM\0*", 4)) ||
        StartsWith(bytes, std::string_view("II+\0", 4)) ||
        StartsWith(bytes, std::string_view("MM\0+", 4)))
        return QtHeader(bytes, "tiff", TPictureKindId::Tiff, 3); // a palette comes out as BGR
    if (IsWebP(bytes))
        return QtHeader(bytes, "webp", TPictureKindId::WebP, 4);
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a"))
        return QtHeader(bytes, "gif", TPictureKindId::Gif, 4);
    if (StartsWith(bytes, "\x59\xA6\x6A\x95"))
        return SunRasterHeader(bytes);
    if (StartsWith(bytes, "\x76\x2F\x31\x01"))
        return ExrHeader(bytes);
    if (StartsWith(bytes, "\xFF\x4F\xFF\x51"))
        return CodestreamHeader(bytes);
    if (StartsWith(bytes, std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12)))
        return Jp2Header(bytes);
    return TextPictureHeader(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
