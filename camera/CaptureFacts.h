#pragma once

#include "astro/DateTime.h"

#include <optional>
#include <string>
#include <string_view>

// Where a capture time was read.
enum class TTimeSource { Fits, Ser, Exif, Name };

// "fits", "ser", "exif", "name": the words of the command line's JSON.
const char* TimeSourceName(TTimeSource source);

// The instant a picture was taken. `Value` is UTC unless `LocalWallClock` is set: then it
// is a civil time written without a zone (EXIF without OffsetTimeOriginal), which the
// program takes as the machine's local time, and a front says so where it shows it.
struct TCaptureTime {
    TDateTime Value = 0;
    TTimeSource Source = TTimeSource::Name;
    bool LocalWallClock = false;
};

// The capture's UTC instant: a time written without a zone read on the run's clock.
TDateTime CaptureUtc(const TCaptureTime& time);

// What a picture file says of its capture, each item only when the file carries it.
struct TCaptureFacts {
    std::optional<TCaptureTime> Time;
    std::optional<double> PixelWidth_um;  // as binned (FITS XPIXSZ)
    std::optional<double> PixelHeight_um; // FITS YPIXSZ
    std::optional<int> Binning;           // FITS XBINNING, for showing beside the size
    std::optional<double> Aperture_mm;    // FITS APTDIA
    std::optional<double> FocalLength_mm; // FITS FOCALLEN: the telescope's native figure
    std::optional<double> Longitude_deg;  // east positive (FITS SITELONG)
    std::optional<double> Latitude_deg;   // north positive (FITS SITELAT)
    std::optional<int> TargetIndex;       // of the program's target list (FITS OBJECT)
    std::string Object;                   // the header's own words, also when no target
    std::string Instrument;
    std::string Telescope;
    std::string Observer;
};

// The index in the program's target list that `object` names, or nullopt: a target's
// name or its first word ("Saturn" is the globe), case and blanks ignored.
std::optional<int> TargetIndexFromObject(std::string_view object);

// `facts` with every item it lacks taken from `fallback` (a picture's header first, then
// its file name, say).
TCaptureFacts MergedFacts(TCaptureFacts facts, const TCaptureFacts& fallback);
