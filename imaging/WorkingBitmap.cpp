#include "imaging/WorkingBitmap.h"

#include "imaging/IplConvert.h"
#include "imaging/PictureDecoding.h"

#include <cstring>

namespace {

constexpr int kBytesPerPixel = 3;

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

QImage WorkingBitmap(const cv::Mat& decoded, const TWorkingLevels& levels) {
    RequireWorkingForm(decoded);
    if (QImage shared = levels.Own() ? QImage() : SharedBitmap(decoded); !shared.isNull())
        return shared;
    QImage bitmap = NewBitmap(decoded.cols, decoded.rows);
    cv::Mat pixels = WorkingImageOf(bitmap);
    WriteWorkingImage(decoded, pixels, levels);
    ZeroRowPadding(bitmap);
    return bitmap;
}
