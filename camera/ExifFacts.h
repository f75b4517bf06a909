#pragma once

#include "camera/CaptureFacts.h"

#include <cstdint>
#include <span>

// The capture time of a picture's EXIF block (JPEG, TIFF, PNG, ... as the bytes of the
// whole file): DateTimeOriginal with SubSecTimeOriginal and OffsetTimeOriginal where
// present. Without an offset the time is the camera's wall clock, returned with
// LocalWallClock set. Bytes exiv2 cannot read, or without that tag, or with the blank
// "0000:00:00 00:00:00" of a camera whose clock was never set, give no time.
// Throws OrvalisError for a DateTimeOriginal or OffsetTimeOriginal that does not parse.
TCaptureFacts ReadExifFacts(std::span<const uint8_t> file);
