#pragma once

#include <cstdint>
#include <string>

// Throws OrvalisError "<what> of W x H pixels is beyond the limit of N megapixels" when a
// picture's header announces more than `max_pixels`, before anything is read.
void CheckPictureSize(const std::string& what, int64_t width, int64_t height, int64_t max_pixels);
