#pragma once

#include "imaging/PictureLimits.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Memory that runs out while a picture opens, said in the program's own words rather than
// as an abort, "std::bad_alloc" or a library's text.

// "not enough memory to open <name> (needs about N MB)"; "the picture" without a name.
std::string NotEnoughMemoryMessage(const std::string& name, int64_t needed_bytes);
bool IsNotEnoughMemoryMessage(const std::string& message);

// What an opening holds at once of a picture decoded as `shape`: its samples, the 24-bit
// bitmap and the window's shown copy of it.
int64_t OpeningBytes(const TPictureShape& shape);
int64_t OpeningBytes(const cv::Mat& decoded);

// The picture that the first bytes of a file describe (a FITS image, a SER frame as shown,
// a picture's header), as it is decoded; nullopt when they tell no size.
std::optional<TPictureShape> ShapeOfHead(std::span<const uint8_t> head);
