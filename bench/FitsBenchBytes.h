#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

// A 16-bit grey picture as the bytes of an unsigned 16-bit FITS file, as an opening holds them.
std::vector<std::uint8_t> FitsBytesOf(const cv::Mat& grey16);

// The floor of a FITS opening: cfitsio reads the samples of `bytes` (FitsBytesOf, `rows` x
// `cols`) into a new buffer, as a decoder hands a picture back (a buffer kept from one run to
// the next would skip the first touch of its pages, most of the time of a 48 MB read).
cv::Mat ReadFitsBare(const std::vector<std::uint8_t>& bytes, int rows, int cols);
