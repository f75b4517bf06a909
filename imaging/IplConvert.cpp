#include "imaging/IplConvert.h"

#include "astro/OrvalisError.h"
#include "imaging/PictureMemory.h"

#include <cstring>
#include <new>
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

} // namespace

QImage NewBitmap(int width, int height) {
    QImage bitmap = NewPictureBitmap(width, height, QImage::Format_BGR888);
    if (bitmap.isNull()) // QImage reports a failed allocation by a null image
        throw std::bad_alloc();
    return bitmap;
}

void IplImage2Bitmap(const cv::Mat& image, QImage& bitmap) {
    try {
        QImage converted = ConvertedCopy(image);
        bitmap.swap(converted);
    } catch (const std::bad_alloc&) {
        throw OrvalisError(std::string(kErrorPrefix) +
                           "Not enough memory for a bitmap of this size.");
    } catch (const std::exception& failure) {
        throw OrvalisError(std::string(kErrorPrefix) + failure.what());
    }
}
