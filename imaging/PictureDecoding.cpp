#include "imaging/PictureDecoding.h"

#include "astro/OrvalisError.h"
#include "imaging/PictureHeader.h"
#include "imaging/RowBands.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kDicomMarkOffset = 128;
constexpr std::string_view kDicomMark = "DICM";

constexpr double kDeepWhite = 65535;
// Float samples span 0..1 where 16-bit ones span 0..65535.
constexpr double kFloatToDeepScale = kDeepWhite;
// Float samples that reach beyond this are counted in a camera's units (0..65535), as some
// stacking programs write them: no HDR highlight of a picture counted 0..1 is that bright.
constexpr double kFloatInCameraUnitsAbove = 255;
constexpr size_t kReadChunk_bytes = size_t(1) << 20;
constexpr int64_t kPixelsPerMegapixel = 1'000'000;

cv::Mat ScaledTo8Bit(const cv::Mat& deep, const TWorkingLevels& levels) {
    cv::Mat scaled;
    deep.convertTo(scaled, CV_8U, levels.Scale(deep.depth()), levels.Offset());
    return scaled;
}

std::string TooLargeMessage(const TPictureHeader& header, const TPictureLimits& limits) {
    return "the picture is too large: " + std::to_string(header.Width) + " x " +
           std::to_string(header.Height) + " pixels; at most " +
           std::to_string(limits.Pixels / kPixelsPerMegapixel) + " megapixels and " +
           std::to_string(limits.SampleBytes >> 30) + " GiB of samples are opened";
}

// Refuses, before any pixel is decoded, what the decoders would take too far: a size
// beyond the limits, or a file that lost its end (the JPEG decoder fills the rest grey).
void RequireWithinLimits(const TPictureHeader& header, const TPictureLimits& limits) {
    if (header.Width <= 0 || header.Height <= 0)
        return; // no picture: the decoder refuses it itself
    const bool tooMany = header.Width > limits.Pixels / header.Height;
    const int64_t bytesPerPixel = std::max<int64_t>(1, header.BytesPerPixel);
    if (tooMany || header.Width * header.Height > limits.Pixels ||
        header.Width * header.Height > limits.SampleBytes / bytesPerPixel)
        throw OrvalisError(TooLargeMessage(header, limits));
    if (!header.Complete)
        throw OrvalisError("the " + std::string(PictureKindOf(header.Kind).Name) +
                           " picture is cut short or damaged: its end is missing");
}

// Qt reads GIF, which the image library does not; the first frame, as 8-bit BGR.
cv::Mat DecodeGif(std::span<const uint8_t> bytes) {
    QBuffer buffer;
    buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                           qsizetype(bytes.size())));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    reader.setDecideFormatFromContent(false);
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB888);
    if (image.isNull())
        return cv::Mat();
    const cv::Mat rgb(image.height(), image.width(), CV_8UC3, const_cast<uchar*>(image.bits()),
                      size_t(image.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// Clamped to the full scale before the scaling: a sample scaled beyond the integers' range
// would wrap to black (from 32768 up), and NaN would count as any value.
cv::Mat DeepFromFloat(cv::Mat decoded) {
    const int depth = decoded.depth();
    if (depth != CV_32F && depth != CV_64F && depth != CV_16F)
        return decoded;
    if (depth == CV_16F)
        decoded.convertTo(decoded, CV_32F); // arithmetic takes no half floats
    cv::Mat samples = decoded.reshape(1);
    if (samples.depth() == CV_32F)
        cv::patchNaNs(samples, 0);
    else
        samples.setTo(0, samples != samples); // NaN is the one value unequal to itself
    cv::min(samples, kDeepWhite, samples);
    double brightest = 0;
    cv::minMaxLoc(samples, nullptr, &brightest);
    const bool cameraUnits = brightest > kFloatInCameraUnitsAbove;
    if (!cameraUnits)
        cv::min(samples, 1.0, samples);
    cv::Mat deep;
    decoded.convertTo(deep, CV_16U, cameraUnits ? 1.0 : kFloatToDeepScale);
    return deep;
}

// The library's decoders report damage by exception or by an empty result, in their own
// words: either way there is no picture. Memory that runs out is no damage.
cv::Mat DecodeWithLibrary(std::span<const uint8_t> bytes) {
    try {
        const cv::Mat encoded(1, int(std::min<size_t>(bytes.size(), INT_MAX)), CV_8U,
                              const_cast<uint8_t*>(bytes.data()));
        return DeepFromFloat(cv::imdecode(encoded, cv::IMREAD_UNCHANGED));
    } catch (const cv::Exception& failure) {
        if (IsOutOfMemory(failure))
            throw std::bad_alloc();
        return cv::Mat();
    }
}

// The decoders catch their own failures inside, out of memory too, and give no picture: a
// picture whose header was read but whose samples' memory cannot be had now ran out of it.
void RequireMemoryFor(const TPictureHeader& header) {
    if (!CanMapMemory(size_t(header.Width) * size_t(header.Height) *
                      size_t(std::max<int64_t>(1, header.BytesPerPixel))))
        throw std::bad_alloc();
}

struct TFileCloser {
    int File;
    ~TFileCloser() { ::close(File); }
};

// A regular file's size and holes, checked before a byte of it is read.
void CheckRegularFile(int file, int64_t size, const TPictureLimits& limits) {
    if (size > limits.FileBytes)
        throw OrvalisError("the picture file is too large: " + MebibytesText(size) +
                           " MiB, beyond the limit of " + MebibytesText(limits.FileBytes) + " MiB");
    CheckHoles("the picture file", file, size, limits);
}

std::string StreamTooLargeMessage(const TPictureLimits& limits) {
    return "the pipe or device gives more than " + MebibytesText(limits.StreamBytes) +
           " MiB, the most read from anything but a regular file";
}

// The whole file, read once; nullopt when it cannot be opened or read.
std::optional<TPictureBytes> ReadWhole(const std::string& path, const TPictureLimits& limits) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    const TFileCloser closer{file};
    struct stat status {};
    const bool regular = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    if (regular)
        CheckRegularFile(file, status.st_size, limits);
    const int64_t most = regular ? limits.FileBytes : limits.StreamBytes;
    // A file of known size is read into room for one byte more, so that it is never copied
    // and a file that grows meanwhile is still seen to end; a stream into room for all it may
    // give, which costs memory only where it is written, so it is never copied either.
    TPictureBytes bytes(size_t(regular ? status.st_size : limits.StreamBytes) + 1);
    bool failed = false;
    while (!failed && int64_t(bytes.Size()) <= most) {
        const size_t at = bytes.Size();
        const size_t room = bytes.Capacity() > at ? bytes.Capacity() - at : kReadChunk_bytes;
        const size_t chunk = std::min(room, kReadChunk_bytes);
        bytes.Resize(at + chunk);
        const ssize_t got = ::read(file, bytes.Data() + at, chunk);
        bytes.Resize(at + size_t(std::max<ssize_t>(got, 0)));
        if (got == 0)
            break;
        failed = got < 0 && errno != EINTR;
    }
    if (failed)
        return std::nullopt;
    if (int64_t(bytes.Size()) > most)
        throw OrvalisError(regular ? "the picture file grew beyond " +
                                         MebibytesText(limits.FileBytes) + " MiB while it was read"
                                   : StreamTooLargeMessage(limits));
    return bytes;
}

} // namespace

void RequireWorkingForm(const cv::Mat& decoded) {
    if (decoded.empty())
        throw OrvalisError("No picture to convert.");
    if (decoded.channels() != 1 && decoded.channels() != 3)
        throw OrvalisError("Cannot open a picture with " + std::to_string(decoded.channels()) +
                           " channels: only grey (1) and colour (3) pictures are supported.");
    if (decoded.depth() == CV_8S)
        throw OrvalisError("Cannot open a picture with signed 8-bit samples.");
}

bool HasDicomMark(std::string_view head) {
    return head.substr(std::min(head.size(), kDicomMarkOffset), kDicomMark.size()) == kDicomMark;
}

cv::Mat DecodePictureBytes(std::span<const uint8_t> bytes, const TPictureLimits& limits) {
    if (HasDicomMark(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return cv::Mat();
    const std::optional<TPictureHeader> header = ReadPictureHeader(bytes);
    if (!header)
        return cv::Mat();
    RequireWithinLimits(*header, limits);
    cv::Mat decoded = header->Kind == TPictureKindId::Gif ? DecodeGif(bytes) : DecodeWithLibrary(bytes);
    if (decoded.empty() && header->Width > 0 && header->Height > 0)
        RequireMemoryFor(*header);
    return decoded;
}

std::optional<TPictureBytes> ReadPictureFile(const std::string& path,
                                             const TPictureLimits& limits) {
    return ReadWhole(path, limits);
}

cv::Mat DecodePicture(const std::string& path) {
    KeepPicturesInPictureMemory();
    const std::optional<TPictureBytes> bytes = ReadWhole(path, PictureLimits);
    return bytes ? DecodePictureBytes(*bytes) : cv::Mat();
}

bool IsOutOfMemory(const std::exception& failure) {
    if (dynamic_cast<const std::bad_alloc*>(&failure))
        return true;
    const auto* library = dynamic_cast<const cv::Exception*>(&failure);
    return library && library->code == cv::Error::StsNoMem;
}

namespace {

// Rows converted at a time: each row alone, so the bands give the whole picture's result.
constexpr int kConversionBandRows = 64;

void WriteWorkingRows(const cv::Mat& decoded, cv::Mat& working, const TWorkingLevels& levels) {
    const bool eightBit = decoded.depth() == CV_8U;
    if (decoded.channels() == 1)
        cv::cvtColor(eightBit ? decoded : ScaledTo8Bit(decoded, levels), working,
                     cv::COLOR_GRAY2BGR);
    else if (eightBit)
        decoded.copyTo(working);
    else
        decoded.convertTo(working, CV_8U, levels.Scale(decoded.depth()), levels.Offset());
}

} // namespace

void WriteWorkingImage(const cv::Mat& decoded, cv::Mat& working, const TWorkingLevels& levels) {
    RequireWorkingForm(decoded);
    CV_Assert(working.type() == CV_8UC3 && working.size() == decoded.size());
    const uchar* const pixels = working.data;
    // Each band below is written into `working` as it is: same size and type, no new
    // allocation.
    ForEachRowBand(decoded.rows, kConversionBandRows, [&](const cv::Range& rows) {
        cv::Mat band = working.rowRange(rows);
        WriteWorkingRows(decoded.rowRange(rows), band, levels);
        CV_Assert(band.data == working.ptr(rows.start));
    });
    CV_Assert(working.data == pixels);
}

cv::Mat EightBitGrey(const cv::Mat& decoded, const TWorkingLevels& levels) {
    RequireWorkingForm(decoded);
    CV_Assert(decoded.channels() == 1);
    if (decoded.depth() == CV_8U)
        return decoded;
    cv::Mat grey(decoded.size(), CV_8U);
    ForEachRowBand(decoded.rows, kConversionBandRows, [&](const cv::Range& rows) {
        cv::Mat band = grey.rowRange(rows);
        decoded.rowRange(rows).convertTo(band, CV_8U, levels.Scale(decoded.depth()),
                                         levels.Offset());
    });
    return grey;
}

cv::Mat ToWorkingImage(const cv::Mat& decoded, const TWorkingLevels& levels) {
    RequireWorkingForm(decoded);
    if (decoded.channels() == 3 && decoded.depth() == CV_8U)
        return decoded; // shared: a 72 MB copy saved at 24 MP
    cv::Mat working(decoded.size(), CV_8UC3);
    WriteWorkingImage(decoded, working, levels);
    return working;
}
