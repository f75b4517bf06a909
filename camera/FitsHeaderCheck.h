#pragma once

#include "imaging/PictureLimits.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// A tile-compressed image's binary table, as its header gives it (the standard's defaults
// filled in): what FitsTileCheck needs to follow each tile to its bytes.
struct TFitsTable {
    size_t RowsAt = 0;      // where the table's rows begin in the file
    int64_t RowBytes = 0;   // NAXIS1
    int64_t Rows = 0;       // NAXIS2
    int64_t HeapOffset = 0; // THEAP, from RowsAt
    int64_t HeapBytes = 0;  // PCOUNT
    std::vector<std::pair<std::string, std::string>> Columns; // TTYPEn, TFORMn
    std::string Method;                                       // ZCMPTYPE
    int64_t BlockSize = 32;                                   // RICE_1's ZVAL for BLOCKSIZE
    int64_t BytePix = 4;                                      // and for BYTEPIX
    int64_t Bitpix = 0;                                       // ZBITPIX
    std::array<int64_t, 3> Axes{1, 1, 1};                     // ZNAXISn
    std::array<int64_t, 3> Tile{1, 1, 1};                     // ZTILEn
};

// What the program reads of a FITS file, found by walking its headers itself before cfitsio
// sees a byte: cfitsio trusts the counts and sizes written there (a primary header of 104
// axes overruns its memory), so every header on the way to the image is checked first.
struct TFitsImagePlace {
    int Hdu = 1;  // 1-based, as cfitsio counts; cfitsio moves there and no further
    int Axes = 0; // 2 or 3
    std::array<int64_t, 3> Sizes{1, 1, 1}; // NAXIS1 (columns), NAXIS2 (rows), planes
    bool Compressed = false;               // a tile-compressed image in a binary table
    TFitsTable Table;                      // of a compressed one
};

// The first HDU holding an image with pixels (NAXIS1, NAXIS2 above 0; a tile-compressed one
// by its ZNAXISn), each header up to it checked: SIMPLE or XTENSION first, END within the
// file, BITPIX (ZBITPIX) one of the standard's, NAXIS (ZNAXIS) within the limits' FitsAxes
// for an image and 2 for a table, every NAXISn, PCOUNT, GCOUNT, TFIELDS and ZTILEn within
// the standard's ranges, data sizes that do not overflow, and a known ZCMPTYPE. The image's
// samples, as the reader holds them, are checked against `limits` (CheckPictureSize), a
// compressed image's tile too, and its tiles' bytes (CheckFitsTiles). Throws OrvalisError
// naming what is wrong: "FITS header ...", "FITS image of N axes ...", "FITS tile ...",
// "FITS file without an image".
TFitsImagePlace FindFitsImage(std::span<const uint8_t> file, const TPictureLimits& limits);
