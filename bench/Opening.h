#pragma once

#include "imaging/CvBox2D.h"

#include <QImage>
#include <opencv2/core/mat.hpp>

#include <string>

// One opening of a picture file, the steps the window runs in their order: decode, the
// working image, the 24-bit bitmap, the disk detector. The centre cross, the measuring-
// point placement and the focal length join here once they exist.
struct OpenedPicture {
    QImage bitmap;
    TCvBox2D box;
};

enum class DecodedRelease {
    AfterConversion, // released as soon as the working image exists
    AtTheEnd,        // kept to the end of the opening
};

OpenedPicture OpenPicture(const std::string& path, DecodedRelease release);
