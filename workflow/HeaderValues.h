#pragma once

#include "camera/CaptureFacts.h"

#include <optional>
#include <string>

// The inputs a file's header may give (FITS cards, a SER's or EXIF's facts), accepted by one
// rule for the window's fields and for orvalis-cli: a value within its input's range, written
// with the digits the field shows. A value beyond the range is left out, so the input keeps
// its own.

// The least and most value of one input, both included: beyond them no place on Earth and no
// camera or telescope is meant, only a slip.
struct TInputBounds {
    long double Least;
    long double Most;
    bool Holds(long double value) const { return value >= Least && value <= Most; }
};
inline constexpr TInputBounds LongitudeBounds{-180, 180};         // degrees, east +
inline constexpr TInputBounds LatitudeBounds{-90, 90};            // degrees, north +
inline constexpr TInputBounds PixelSizeBounds{0.1L, 100};         // micrometres
inline constexpr TInputBounds ApertureBounds{1, 20000};           // whole millimetres
inline constexpr TInputBounds NativeFocalLengthBounds{1, 100000}; // millimetres

// One accepted value: the text a field takes ("." as the separator) and the number reading
// that text gives, so a front that takes the number and one that reads the text agree.
struct THeaderValue {
    std::string Text;
    long double Value = 0;
};

struct THeaderInputs {
    std::optional<THeaderValue> Longitude_deg;
    std::optional<THeaderValue> Latitude_deg;
    std::optional<THeaderValue> PixelSize_um;
    std::optional<THeaderValue> Aperture_mm; // to the nearest whole millimetre
    std::optional<THeaderValue> NativeFocalLength_mm;
};

// The values of `facts` the inputs accept. The place keeps 10 significant digits, the optics 6
// (a float card's tail digits are noise). The aperture is rounded to whole millimetres, as the
// focal ratio divides by a whole aperture: APTDIA = 203.2 (8 inches) gives 203.
THeaderInputs AcceptedHeaderValues(const TCaptureFacts& facts);

// "fits", or "ser" for a SER video's facts: the header the values of `facts` come from.
const char* HeaderSourceName(const TCaptureFacts& facts);
