#pragma once

#include "astro/DateTime.h"
#include "astro/PreciseEphemeris.h"
#include "measure/Readout.h"

#include <QLocale>

#include <optional>
#include <string>

// One readout pass, as every front runs it: the instant, its UTC line, then the readout of
// the target for the observer's place. A pass at a time: safe to call from several threads.
struct TReadoutPass {
    TReadoutInstant Instant;
    std::string UniversalTime;       // the UTC line (UniversalTimeText)
    std::optional<TReadout> Readout; // empty when the readout failed
    std::string Failure;             // the readout's message then
};

// The pass for the local date and time `local` (seconds ignored), Targets()[target_index] and
// the longitude and latitude texts (the user's decimal separator). nullopt, with nothing
// computed, for no target (index below 0) or a date that does not exist; a failing readout
// (a text that is no number, the body model's own errors) is kept in the pass.
std::optional<TReadoutPass> RunReadoutPass(const TDateTimeFields& local, int target_index,
                                           const std::string& longitude_text,
                                           const std::string& latitude_text,
                                           const QLocale& locale = QLocale());

// The same pass at the UT instant `ut` to its millisecond (a file's capture time).
std::optional<TReadoutPass> RunReadoutPassAt(TDateTime ut, int target_index,
                                             const std::string& longitude_text,
                                             const std::string& latitude_text,
                                             const QLocale& locale = QLocale());

// A completed pass with what it was run for: what a picture measured at its instant divides
// by, and what a front writes out.
struct TReadoutReport {
    int TargetIndex = -1;
    double Day = 0; // the day number of the instant, 1.0 at 2000-01-01 00:00 UT
    TDateTimeFields UT;
    TObserverPlace Observer;   // the longitude and latitude of the readout
    std::string UniversalTime; // the window's UTC text, " " and the locale's date and time
    TReadout Readout;

    TReadoutInstant Instant() const { return {Day, UT}; }
};

// The report of `pass`, run for the target and the place texts. Throws OrvalisError: "the time
// is no date and time of the calendar" without a pass, or the readout's failure.
TReadoutReport ReadoutReport(const std::optional<TReadoutPass>& pass, int target_index,
                             const std::string& longitude_text, const std::string& latitude_text);
