#pragma once

#include "camera/FitsHeaderCheck.h"

#include <cstdint>
#include <span>

// Every tile of a tile-compressed FITS image checked before cfitsio decompresses one:
// cfitsio reads a Rice code past its bytes where the code is damaged, and lets a gzip tile
// grow without bound. A row per tile, its descriptor within the heap and the file, and its
// bytes decoded here without keeping the pixels: a Rice code read exactly as cfitsio reads
// it, to its last pixel within its bytes; a gzip stream inflated to at most the tile's
// bytes. HCOMPRESS_1 and PLIO_1, whose decoders trust their data too, are not read.
// Throws OrvalisError "FITS tile N ..." (N from 1) naming what is wrong.
void CheckFitsTiles(std::span<const uint8_t> file, const TFitsTable& table);
