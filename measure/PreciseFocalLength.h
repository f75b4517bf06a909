#pragma once

#include "imaging/LimbModel.h"

#include <optional>
#include <string>

// The precise measurement: the composite focal length from the fitted limb, with its
// uncertainty, beside the window's own "FL = ..." line which it never replaces.

// What the limb fit is told about target `target_index` of the window's list (0 "Sun" ...
// 6 "Saturn(includes rings)"): the outline, its axis ratio as seen (Jupiter's and Saturn's
// flattening from the body model's radii, Saturn's tilted by the rings' opening B), the
// phase angle (degrees) and, for Saturn's globe, where the rings lie. Out-of-range indexes
// give a round, full disk.
TLimbModel LimbModelFor(int target_index, double phaseAngle_deg, double ringTilt_deg);

// The apparent diameter (arc seconds) of the outline the fit measures, from the readout's
// unrounded diameter of the same target: the readout's own value, except for the rings,
// whose readout diameter is that of a 140 390 km radius while a picture shows the A ring's
// outer edge at 136 775 km (Cuzzi et al. 2010, Icarus 209, 1), and for Venus, whose
// picture shows the cloud tops about 70 km above the model's 6052 km surface.
double FittedApparentDiameter(int target_index, double readoutDiameter_arcsec);

// One standard error of the body model's apparent diameter, relative, for target
// `target_index`: its distance error against a precise ephemeris over 1950-2050 combined
// with the doubt on the radius of the visible limb (see the README).
double EphemerisRelativeError(int target_index);

struct TPreciseFocalLength {
    double FocalLength_mm = 0;
    double FocalLengthError_mm = 0; // one standard error
    double FocalRatio = 0;
    double Scale_arcsecPerPixel = 0; // image scale on the sensor
};

// FL = D_px x pixel size / (apparent diameter in radians), with the arc second taken as
// 1 / 206264.806 radian (not the window's rounded 206265); the relative errors of the
// fitted diameter and of the ephemeris add in quadrature. nullopt when a value is not
// positive or not finite.
std::optional<TPreciseFocalLength> PreciseFocalLength(const TLimbFit& fit,
                                                      double apparentDiameter_arcsec,
                                                      double ephemerisRelativeError,
                                                      double pixelSize_um, double aperture_mm);

// "precise FL = 7712 ± 6 mm (F/38.0), 0.1003\"/px": focal length and its error rounded to
// whole millimetres (the error at least 1, never a certainty it does not have), the ratio to a
// tenth, the scale to 4 decimals; the user's separator.
std::string PreciseFocalLengthText(const TPreciseFocalLength& result);
