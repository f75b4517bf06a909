#pragma once

#include "imaging/CvBox2D.h"
#include "measure/FocalLength.h"
#include "measure/RestorableBitmap.h"

#include <QImage>

#include <optional>
#include <string>

// One opening of a picture file with "Auto calculation" ticked, the steps the window's
// loading runs in their order: decode, the working image, the 24-bit bitmap, the disk
// detector, the centre cross, the measuring-point placement, the box outline, the focal
// length; then, when shown, the window's copy of the bitmap with the full overlay.
struct OpenedPicture {
    QImage bitmap; // PlanetImage
    TCvBox2D box;
    std::optional<TCompositeFL> focalLength;
    TRestorableBitmap shown;
};

enum class DecodedRelease {
    AfterConversion, // released as soon as the working image exists
    AtTheEnd,        // kept to the end of the loading, as the window does now
};

enum class Showing { No, Yes };

OpenedPicture OpenPicture(const std::string& path, DecodedRelease release, Showing showing);
