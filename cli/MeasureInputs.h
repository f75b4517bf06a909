#pragma once

#include "camera/CaptureFacts.h"
#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "measure/FocalLength.h"

#include <QJsonObject>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>
#include <string>

// What one picture or video frame is measured with: each option given, else what the file
// says, else the option's default; the instant and place come to one readout.
struct TMeasureInputs {
    int TargetIndex = -1;
    TDateTime Utc = 0;
    std::optional<TDateTimeFields> OptionLocal; // --time's local minute, as the window reads it
    std::string TimeSource; // "option", or the file's ("fits", "ser", "exif", "name")
    bool TimeWithoutZone = false;
    std::string LongitudeText; // degrees, "." as the separator
    std::string LatitudeText;
    long double PixelSize_um = 0;
    std::string PixelSizeSource; // "option", "default" or the file's
    int Aperture_mm = 0;
    std::string ApertureSource;
    bool TimeFromOption() const { return TimeSource == "option"; }
    TOptics Optics() const { return OpticsOf(PixelSize_um, Aperture_mm); }
};

// The inputs of a picture from the request and its file's facts; --time's instant and minute come
// from `option_local` (the local fields, nullopt without --time). Throws TUsageError when neither
// gives a time or a target.
TMeasureInputs ResolveInputs(const TCliRequest& request,
                             const std::optional<TDateTimeFields>& option_local,
                             const TCaptureFacts& facts);

// The window's readout for the inputs, to the second of their instant, texts in `locale` and
// the current decimal separator. Safe to call from several threads. Throws OrvalisError: the
// body model's own failures.
TReadoutReport ReadoutFor(const TMeasureInputs& inputs, const QLocale& locale);

// The "capture" object of a result: the facts the file carries (CaptureJson), the time and
// optics actually used with their sources, and, for a video, its frames.
QJsonObject InputsJson(const TMeasureInputs& inputs, const TCaptureFacts& facts);
