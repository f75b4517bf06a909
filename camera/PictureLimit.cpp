#include "camera/PictureLimit.h"

#include "astro/OrvalisError.h"

#include <cstdio>

void CheckPictureSize(const std::string& what, int64_t width, int64_t height, int64_t max_pixels) {
    if (double(width) * double(height) <= double(max_pixels))
        return;
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", double(max_pixels) / 1e6);
    throw OrvalisError(what + " of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels is beyond the limit of " + limit + " megapixels");
}
