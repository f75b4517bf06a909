#pragma once

#include "camera/CaptureFacts.h"

#include <map>
#include <string>

// A FITS header as keyword → value text, strings without their quotes and trailing blanks.
using TFitsKeywords = std::map<std::string, std::string>;

// What a FITS header says of the capture:
//   time      the middle of the exposure, UTC: DATE-AVG; else DATE-OBS (its time, or
//             TIME-OBS or UT beside a bare date) with DATE-END (halfway) or EXPTIME
//             (EXPOSURE; plus half of it); else DATE-OBS as it stands. ISO 8601
//             "YYYY-MM-DDThh:mm:ss[.s]" or the old "DD/MM/YY".
//   pixels    XPIXSZ, YPIXSZ (µm, as binned: the convention writes the binned size),
//             XBINNING
//   optics    APTDIA and FOCALLEN (mm)
//   site      SITELONG (east +), SITELAT, as numbers or "dd mm ss" / "dd:mm:ss" texts
//   names     OBJECT (TargetIndex when it names one of the program's targets),
//             INSTRUME, TELESCOP, OBSERVER
//   An XBINNING outside 1..64 is none. Throws OrvalisError naming the keyword for a time
//   that does not parse and for an exposure outside 0..1e7 s (its middle would be no time).
TCaptureFacts FactsFromFitsKeywords(const TFitsKeywords& keywords);
