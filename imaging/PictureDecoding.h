#pragma once

#include <opencv2/core/mat.hpp>

#include <string>

// Decodes the picture file at `path` (the file system's bytes) as it is stored: its own
// channel count and sample depth, EXIF orientation ignored. Returns an empty Mat when
// the file is missing, unreadable or of a kind no decoder reads; a picture beyond the
// decoder's limits lets the decoder's cv::Exception out.
cv::Mat DecodePicture(const std::string& path);

// The working image of a decoded picture: same size, 8-bit, 3 channels BGR. Grey is
// copied into the three channels; samples wider than 8 bits (16-bit, float, ...) are
// scaled by 1/255, rounded half to even and clamped to 0..255. Throws OrvalisError for
// an empty picture, a channel count other than 1 or 3, or signed 8-bit samples.
cv::Mat ToWorkingImage(const cv::Mat& decoded);
