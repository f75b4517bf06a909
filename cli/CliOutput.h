#pragma once

#include "astro/PreciseEphemeris.h"
#include "measure/Readout.h"
#include "measure/ResultLine.h"
#include "workflow/AutomaticMeasurement.h"
#include "workflow/ReadoutPass.h"

#include <QJsonObject>
#include <QString>

#include <string>

// The window's three lines, labelled as there, and the diameter in arc seconds, each line
// ended by a newline; numbers with the user's decimal separator.
std::string ReadoutText(const TReadoutReport& report);

// The three texts and the raw numbers (degrees, arc seconds, per cent, the day number).
QJsonObject ReadoutJson(const TReadoutReport& report);

// "FILE: FL = %dmm (F/%.1f)" and the window's information rows: distance, the two points and
// the detected box, or "FILE: no disk ..." where the detector found none, then the levels'
// note in brackets where the picture was measured on its own levels; on one line without its
// newline.
// A file name as output shows it (see PrintableFileName): JSON escapes control characters
// itself, but bytes that are no UTF-8 need the program's escapes.
QString ShownName(const QString& file);

std::string MeasurementText(const QString& file, const TAutomaticMeasurement& m);

// The file, the detected box, the points, the distance in pixels, the arc seconds used, the
// focal length and the focal ratio (null, with "no_disk", where the detector found no disk),
// "levels" where the picture was measured on its own levels and, when one was written, the
// annotated picture's path.
QJsonObject MeasurementJson(const QString& file, const TAutomaticMeasurement& m,
                            const QString& annotated_path = {});

// The file and the failure's message.
QJsonObject FailureJson(const QString& file, const std::string& message);

// One JSON object on one line, without its newline.
std::string JsonLine(const QJsonObject& object);
