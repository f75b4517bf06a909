#pragma once

#include "imaging/PictureLimits.h"

#include <array>
#include <cstdint>
#include <span>

// What the program reads of a FITS file, found by walking its headers itself before cfitsio
// sees a byte: cfitsio trusts the counts and sizes written there (a primary header of 104
// axes overruns its memory), so every header on the way to the image is checked first.
struct TFitsImagePlace {
    int Hdu = 1;  // 1-based, as cfitsio counts; cfitsio moves there and no further
    int Axes = 0; // 2 or 3
    std::array<int64_t, 3> Sizes{1, 1, 1}; // NAXIS1 (columns), NAXIS2 (rows), planes
    bool Compressed = false;               // a tile-compressed image in a binary table
};

// The first HDU holding an image with pixels (NAXIS1, NAXIS2 above 0; a tile-compressed one
// by its ZNAXISn), each header up to it checked: SIMPLE or XTENSION first, END within the
// file, BITPIX (ZBITPIX) one of the standard's, NAXIS (ZNAXIS) within the limits' FitsAxes
// for an image and 2 for a table, every NAXISn, PCOUNT, GCOUNT, TFIELDS and ZTILEn within
// the standard's ranges, data sizes that do not overflow, and a known ZCMPTYPE. The image's
// samples, as the reader holds them, are checked against `limits` (CheckPictureSize), a
// compressed image's tile too. Throws OrvalisError naming what is wrong: "FITS header ...",
// "FITS image of N axes ...", "FITS file without an image".
TFitsImagePlace FindFitsImage(std::span<const uint8_t> file, const TPictureLimits& limits);
