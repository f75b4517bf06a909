#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string_view>

// The colour of the mosaic's first two pixels of its first two rows, in reading order.
enum class TBayerPattern { RGGB, GRBG, GBRG, BGGR };

// "RGGB", "GRBG", "GBRG", "BGGR" (case and blanks ignored), nullopt otherwise.
std::optional<TBayerPattern> BayerPatternFromName(std::string_view name);

// The pattern seen from pixel (dx, dy) of a mosaic of `pattern`: a picture cut from the
// sensor at an odd column or row starts on another colour.
TBayerPattern ShiftedPattern(TBayerPattern pattern, int dx, int dy);

// The BGR picture of a one-channel 8- or 16-bit mosaic (OpenCV's bilinear interpolation),
// of the same size and depth.
cv::Mat Demosaiced(const cv::Mat& mosaic, TBayerPattern pattern);
