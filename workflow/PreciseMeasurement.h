#pragma once

#include "astro/PreciseEphemeris.h"
#include "limbfit/LimbModel.h"
#include "measure/PreciseFocalLength.h"
#include "measure/Readout.h"

#include <QImage>

#include <optional>

// The precise measurement of one opened picture, beside the window's own: the ephemeris the
// limb fit needs, the fit on the decoded picture, the focal length, and the fitted limb drawn.

// What the fit and the focal length need of the ephemeris at the readout's instant, for one
// target.
struct TPreciseEphemeris {
    double ReadoutDiameter_arcsec = 0; // the readout's diameter, unrounded
    double PhaseAngle_deg = 0;         // of the physical ephemeris; 0 for the Sun
    double RingTilt_deg = 0; // Saturn's ring opening B (sign as the magnitude's term); else 0
    TApparentSize Apparent;  // ERFA's size of the outline a picture shows, for the observer
};

// The diameter of Targets()[target_index] (readout's body model), the phase angle of the
// physical ephemeris and, for Saturn, the rings' opening (SaturnRingTiltRad); the apparent
// size from ERFA at the instant's UT read as UTC, seen from `observer`. Throws what the body
// model throws; OrvalisError for a target out of range.
TPreciseEphemeris PreciseEphemeris(int target_index, const TReadoutInstant& instant,
                                   const TObserverPlace& observer);

// The precise focal length from a fit of target `target_index`: the fitted diameter over
// ERFA's apparent diameter, with its uncertainty and whether the date lies within the
// series' range; pixel size in micrometres, aperture in millimetres; nullopt for values that
// are not positive.
std::optional<TPreciseFocalLength> PreciseResult(const TLimbFit& fit, int target_index,
                                                 const TPreciseEphemeris& ephemeris,
                                                 double pixelSize_um, double aperture_mm);

// The fitted outline drawn into `picture` (DrawFittedLimbOutline at the picture's own pixels).
void DrawFittedLimb(QImage& picture, const TLimbFit& fit);
