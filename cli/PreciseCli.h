#pragma once

#include "workflow/PreciseStage.h"
#include "workflow/ReadoutPass.h"

#include <QJsonValue>
#include <QString>

#include <string>

// The precise measurement in orvalis-cli's output, beside the window's own: the opening's
// limb fit and focal length, as the window's precise label shows them.

// The precise result for --json: focal length, its standard error, focal ratio, image scale,
// the fitted limb (diameter and its error, centre, angle, axis ratio, points, residual, blur)
// and the precise ephemeris; null without one.
QJsonValue PreciseJson(const TPreciseOutcome& precise);

// The precise ephemeris of the report's target, instant and place for readout --json:
// apparent equatorial and polar diameters, distance, radius, light-time, relative uncertainty
// and whether the date lies within the ephemeris's range; null when it cannot be computed.
QJsonValue PreciseEphemerisJson(const TReadoutReport& report);
