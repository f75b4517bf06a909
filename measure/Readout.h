#pragma once

#include "astro/DateTime.h"
#include "astro/Targets.h"

#include <QLocale>

#include <optional>
#include <string>

// The instant of one readout: the day number of the local instant (kept as a double, as the
// window stores it) and the same instant's Universal Time calendar fields.
struct TReadoutInstant {
    double Day = 0;
    TDateTimeFields UT;
};

// Local civil date and time of the machine's time zone (seconds 0) to the readout's instant.
// nullopt for a date or time that does not exist (30 February, hour 24): a pass then ends
// silently.
std::optional<TReadoutInstant> ReadoutInstant(int year, int month, int day, int hour, int minute);

// The readout's instant of a UT date-time, to its millisecond (a file's capture time).
TReadoutInstant ReadoutInstantAt(TDateTime ut);

// " " and the UT instant as the locale's short date, a blank and its long time without the
// zone (hours, minutes, seconds); only the date at exactly midnight. The UTC line.
std::string UniversalTimeText(const TDateTimeFields& ut, const QLocale& locale = QLocale());

// The readout of one target at one instant and place.
struct TReadout {
    std::string Physical; // " Diameter : ...  Magnitude : ...  Phase : ...%  Alt : ..."
    std::string System;   // the central-meridian line, " " for the Sun
    double ADArcSec = 0;  // the diameter as its text shows it, arc seconds to a tenth
    long double DiameterDeg = 0;
    long double Magnitude = 0;
    long double PhasePercent = 0;
    long double AltitudeDeg = 0;
    long double Illumination = 0;
    long double CentralMeridian1 = 0;
    long double CentralMeridian2 = 0;
    long double CentralMeridian3 = 0;
};

// The readout of Targets()[target_index] at `instant` for the observer at the longitude
// (degrees, east +) and latitude (degrees, north +) texts, parsed with the user's decimal
// separator (longitude first). Numbers in the texts use the same separator.
// Throws OrvalisError: the parse error of either text, the body model's own errors, or
// "Target index %d is out of range".
TReadout ComputeReadout(const TReadoutInstant& instant, int target_index,
                        const std::string& longitude_text, const std::string& latitude_text);
