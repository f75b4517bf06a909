#include "imaging/IplConvert.h"

#include "astro/OrvalisError.h"
#include "imaging/PictureDecoding.h"

#include <cstring>
#include <source_location>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kErrorPrefix = "IplImage2Bitmap- error - ";
constexpr int kBytesPerPixel = 3;

// The text of a failed assertion with its source reference, "%s (%s, line %d)".
[[noreturn]] void FailAssertion(std::string_view message,
                                std::source_location where = std::source_location::current()) {
    const std::string_view path = where.file_name();
    const std::string_view file = path.substr(path.find_last_of("/\\") + 1);
    throw OrvalisError(std::string(message) + " (" + std::string(file) + ", line " +
                       std::to_string(where.line()) + ")");
}

QImage NewBitmap(int width, int height) {
    QImage bitmap(width, height, QImage::Format_BGR888);
    if (bitmap.isNull()) // QImage reports a failed allocation by a null image
        throw OrvalisError("Not enough memory for a bitmap of this size.");
    return bitmap;
}

QImage ConvertedCopy(const cv::Mat& image) {
    // The assertion's report gives this file's name and the line of the call below.
    if (image.depth() != CV_8U || image.channels() != kBytesPerPixel)
        FailAssertion("Not a 24bit color image.");
    if (image.empty())
        return QImage();
    QImage bitmap = NewBitmap(image.cols, image.rows);
    // Mat rows carry no padding, bitmap rows are padded to 4 bytes: copy row by row.
    const size_t rowBytes = size_t(image.cols) * kBytesPerPixel;
    const size_t paddingBytes = size_t(bitmap.bytesPerLine()) - rowBytes;
    for (int row = 0; row < image.rows; ++row) {
        uchar* line = bitmap.scanLine(row);
        std::memcpy(line, image.ptr(row), rowBytes);
        std::memset(line + rowBytes, 0, paddingBytes);
    }
    return bitmap;
}

// The picture's own pixels as a bitmap, when they already lie as its rows must: 8-bit BGR,
// rows of a multiple of 4 bytes, one after another. The bitmap holds the picture until it
// goes.
QImage SharedBitmap(const cv::Mat& picture) {
    const bool laidOut = picture.type() == CV_8UC3 && picture.isContinuous() &&
                         (picture.cols * kBytesPerPixel) % 4 == 0 && !picture.empty();
    if (!laidOut)
        return QImage();
    auto* kept = new cv::Mat(picture);
    QImage bitmap(
        kept->data, kept->cols, kept->rows, qsizetype(kept->step), QImage::Format_BGR888,
        [](void* held) { delete static_cast<cv::Mat*>(held); }, kept);
    if (bitmap.isNull())
        delete kept; // QImage takes no cleanup for an image it refused
    return bitmap;
}

void ZeroRowPadding(QImage& bitmap) {
    const size_t rowBytes = size_t(bitmap.width()) * kBytesPerPixel;
    const size_t paddingBytes = size_t(bitmap.bytesPerLine()) - rowBytes;
    if (paddingBytes == 0)
        return;
    for (int row = 0; row < bitmap.height(); ++row)
        std::memset(bitmap.scanLine(row) + rowBytes, 0, paddingBytes);
}

} // namespace

cv::Mat WorkingImageOf(const QImage& bitmap) {
    if (bitmap.isNull())
        return cv::Mat();
    CV_Assert(bitmap.format() == QImage::Format_BGR888);
    return cv::Mat(bitmap.height(), bitmap.width(), CV_8UC3, const_cast<uchar*>(bitmap.constBits()),
                   size_t(bitmap.bytesPerLine()));
}

QImage WorkingBitmap(const cv::Mat& decoded) {
    RequireWorkingForm(decoded);
    if (QImage shared = SharedBitmap(decoded); !shared.isNull())
        return shared;
    QImage bitmap = NewBitmap(decoded.cols, decoded.rows);
    cv::Mat pixels = WorkingImageOf(bitmap);
    WriteWorkingImage(decoded, pixels);
    ZeroRowPadding(bitmap);
    return bitmap;
}

void IplImage2Bitmap(const cv::Mat& image, QImage& bitmap) {
    try {
        QImage converted = ConvertedCopy(image);
        bitmap.swap(converted);
    } catch (const std::exception& failure) {
        throw OrvalisError(std::string(kErrorPrefix) + failure.what());
    }
}
