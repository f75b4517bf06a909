#pragma once

#include "camera/CaptureFacts.h"
#include "imaging/PictureLimits.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <span>
#include <string_view>

// True when `head`, the first bytes of a file, starts as a FITS file does ("SIMPLE  =").
bool HasFitsSignature(std::span<const uint8_t> head);

struct TFitsPicture {
    cv::Mat Picture; // 8- or 16-bit, one channel (grey) or three (BGR), upright
    TCaptureFacts Facts;
};

// The first image of the FITS file held in `file` (cfitsio reads it in place, tile-compressed
// images too), with the capture facts of its header (the primary header's fill the gaps).
//   BITPIX 8 and unsigned 16-bit (BITPIX 16, BZERO 32768) keep their samples. Other data
//   (signed, 32-bit, BSCALE, float) become 16-bit, with BZERO/BSCALE applied: floating-point
//   data (BITPIX -32, -64, or a fractional BSCALE) all within 0..1 are scaled by 65535; data all
//   within 0..65535 keep their values (rounded); anything else maps its own range min..max onto
//   0..65535. Blank (NaN) samples are 0. NAXIS 2 is grey, NAXIS 3 of three planes (R, G, B) is
//   colour; a mosaic named by BAYERPAT (XBAYROFF, YBAYROFF) is demosaiced. Rows are turned upright
//   unless ROWORDER is "TOP-DOWN".
// Throws OrvalisError for bytes cfitsio cannot read, the errors of FindFitsImage (a header
// cfitsio must not see, NAXIS above 3, samples beyond `limits`: all before cfitsio reads a
// byte), a third axis other than 1 or 3, an unknown BAYERPAT, and the errors of
// FactsFromFitsKeywords.
TFitsPicture ReadFits(std::span<const uint8_t> file, const TPictureLimits& limits);
