#pragma once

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

// Focal length from two measuring points, the apparent diameter of the disk they span
// (ad_arcsec, arc seconds), the sensor's pixel size (text, micrometres, the user's decimal
// separator) and the aperture (text, whole millimetres; any other text counts as 0):
// FL = round-half-even(206265 / (ad_arcsec / (L * pixel size in mm))), F = FL / aperture.
// nullopt while a point is unset; {0, 0} for points at the same pixel (texts not read).
// Throws OrvalisError: the pixel size's parse error, "Floating point division by zero"
// (pixel size 0, ad_arcsec 0, aperture 0 or no whole number) and "Floating point overflow"
// (a focal length beyond 32 bits).
std::optional<TCompositeFL> CompositeFocalLength(TPoint point1, TPoint point2, double ad_arcsec,
                                                 const std::string& pixel_size_text,
                                                 const std::string& aperture_text);

// "FL = %dmm (F/%.1f)" with the user's decimal separator.
std::string CompositeFLText(const TCompositeFL& focal_length);

// P turned about C by angle_deg (clockwise on the screen, as Y points down), each coordinate
// rounded to the nearest pixel with halves to even:
// X' = C.X + dX cos a - dY sin a, Y' = C.Y + dX sin a + dY cos a.
TPoint RotatePoint(TPoint P, TPoint C, long double angle_deg);
