#pragma once

#include <QImage>
#include <opencv2/core/mat.hpp>

// Copies an 8-bit, 3-channel picture into a 24-bit bitmap of the same size, bytes
// unchanged (BGR order row by row, as the detector sees them). On any failure throws
// OrvalisError("IplImage2Bitmap- error - " + cause) and leaves `bitmap` as it was.
void IplImage2Bitmap(const cv::Mat& image, QImage& bitmap);

// A 24-bit bitmap of that size, its pixels not set. Throws std::bad_alloc when there is no
// memory for it.
QImage NewBitmap(int width, int height);
