#pragma once

#include "astro/NumberFormat.h"
#include "measure/PixelPoint.h"

#include <optional>
#include <string>

// Distance between two pixels in whole pixels, truncated toward zero (points 3 and 4 pixels
// apart along the axes give 5; (0, 0) and (2, 2) give 2). The squares are summed in 64-bit
// integers, so no picture size overflows them.
int CalcPointLength(TPoint P1, TPoint P2);

// The composite focal length of the optical train and its focal ratio.
struct TCompositeFL {
    int FocalLengthMm = 0;
    long double FocalRatio = 0;
};

// The optics as the user gave them, each number read once where it was typed.
struct TOptics {
    TTypedNumber PixelSize_um; // the sensor's pixel size, micrometres
    TTypedNumber Aperture_mm;  // millimetres, as a decimal number (the precise result's)
    int WholeAperture_mm = 0;  // the focal ratio's: 0 when the text is no whole number
};

// The window's fields: the pixel-size and aperture texts read with the user's separator.
TOptics ReadOptics(const std::string& pixel_size_text, const std::string& aperture_text);
// Numbers read and checked already (the command line's).
TOptics OpticsOf(long double pixelSize_um, int aperture_mm);

// Focal length from two measuring points, the apparent diameter of the disk they span
// (ad_arcsec, arc seconds), the sensor's pixel size and the whole aperture of `optics`:
// FL = round-half-even(206265 / (ad_arcsec / (L * pixel size in mm))), F = FL / aperture.
// nullopt while a point is unset; {0, 0} for points at the same pixel (optics not read).
// Throws OrvalisError: the pixel size's parse error, "Floating point division by zero"
// (pixel size 0, ad_arcsec 0, aperture 0 or no whole number) and "Floating point overflow"
// (a focal length beyond 32 bits).
std::optional<TCompositeFL> CompositeFocalLength(TPoint point1, TPoint point2, double ad_arcsec,
                                                 const TOptics& optics);

// "FL = %dmm (F/%.1f)" with the user's decimal separator.
std::string CompositeFLText(const TCompositeFL& focal_length);

// P turned about C by angle_deg (clockwise on the screen, as Y points down), each coordinate
// rounded to the nearest pixel with halves to even:
// X' = C.X + dX cos a - dY sin a, Y' = C.Y + dX sin a + dY cos a.
TPoint RotatePoint(TPoint P, TPoint C, long double angle_deg);
