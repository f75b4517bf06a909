#pragma once

#include "limbfit/LimbModel.h"

#include <optional>
#include <string>

// The precise measurement: the composite focal length from the fitted limb, with its
// uncertainty, beside the window's own "FL = ..." line which it never replaces.

// Saturn's ring zones and globe for the ring fits, as ratios of astro/SaturnRings.h's radii.
TRingZones SaturnRingZones();

// What the limb fit is told about target `target_index` of the window's list (0 "Sun" ...
// 6 "Saturn(includes rings)"): the outline, its axis ratio as seen (Jupiter's and Saturn's
// flattening from the body model's radii, Saturn's tilted by the rings' opening B), the
// phase angle (degrees) and, for Saturn's globe, where the rings lie. Out-of-range indexes
// give a round, full disk.
TLimbModel LimbModelFor(int target_index, double phaseAngle_deg, double ringTilt_deg);

// The apparent diameter (arc seconds) of the outline the fit measures, from the readout's
// unrounded diameter of the same target: the readout's own value, except for the rings,
// whose readout diameter is that of a 140 390 km radius while a picture shows the A ring's
// outer edge, and for Venus, whose picture shows the cloud tops above the model's 6052 km
// surface (the limb radii of astro/PreciseEphemeris.h).
double FittedApparentDiameter(int target_index, double readoutDiameter_arcsec);

struct TPreciseFocalLength {
    double FocalLength_mm = 0;
    double FocalLengthError_mm = 0; // one standard error
    double FocalRatio = 0;
    double Scale_arcsecPerPixel = 0;  // image scale on the sensor
    bool EphemerisInsideRange = true; // false: a date outside what the ephemeris is made for
};

// Why a fit measures no focal length, in a word ("too uncertain": its diameter is not three
// standard errors clear of zero); empty for a fit that does.
std::string UnmeasurableFitWord(const TLimbFit& fit);

// FL = D_px x pixel size / (apparent diameter in radians), with the arc second taken as
// 1 / 206264.806 radian (not the window's rounded 206265); the relative errors of the
// fitted diameter and of the ephemeris add in quadrature. nullopt when a value is not
// positive or not finite, or the fit is unmeasurable (UnmeasurableFitWord).
std::optional<TPreciseFocalLength> PreciseFocalLength(const TLimbFit& fit,
                                                      double apparentDiameter_arcsec,
                                                      double ephemerisRelativeError,
                                                      double pixelSize_um, double aperture_mm);

// "precise FL = 7712 ± 6 mm (F/38.0), 0.1003\"/px": focal length and its error rounded to
// whole millimetres (the error at least 1, never a certainty it does not have), the ratio to a
// tenth, the scale to 4 decimals; the user's separator.
// Outside the ephemeris's dates " (date outside the ephemeris's 1900-2100)" follows.
std::string PreciseFocalLengthText(const TPreciseFocalLength& result);
