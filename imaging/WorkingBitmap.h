#pragma once

#include "imaging/WorkingLevels.h"

#include <QImage>
#include <opencv2/core/mat.hpp>

// The window's bitmap built with one write of the pixels: the working image of a decoded
// picture written straight into the bitmap, which the detector then reads in place.

// The bitmap IplImage2Bitmap makes of ToWorkingImage(decoded, levels), with the working image
// written straight into the bitmap's pixels (one picture-sized write, no copy after it). An
// 8-bit colour picture whose rows need no padding becomes the bitmap itself: the bitmap
// shares its pixels and keeps them alive. Throws what ToWorkingImage throws, and
// OrvalisError when there is no memory for the bitmap.
QImage WorkingBitmap(const cv::Mat& decoded, const TWorkingLevels& levels = {});

// The pixels of a 24-bit bitmap seen as an 8-bit BGR image with the bitmap's row stride,
// shared, not copied: the working image that became the bitmap. Valid while the bitmap
// exists and is not drawn on; an empty image for a null bitmap.
cv::Mat WorkingImageOf(const QImage& bitmap);
