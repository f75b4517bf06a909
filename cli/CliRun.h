#pragma once

#include "astro/DateTime.h"
#include "cli/CliOutput.h"
#include "cli/CommandLine.h"

#include <QLocale>

#include <functional>
#include <iosfwd>
#include <string>

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1; // a picture or the computation failed
inline constexpr int ExitUsage = 2;   // a bad option or value

// What a run takes from outside, replaceable so tests control it.
struct TCliEnvironment {
    std::function<TDateTime()> Now = CurrentLocalDateTime; // local time of the pinned zone
    QLocale Locale = QLocale::system();                    // for text output
    bool ErrorsToTerminal = false; // standard error is a terminal: show progress
};

// The given minute, or the clock's with its seconds dropped, as the window's fields take it.
TDateTimeFields LocalFields(const TCliRequest& request, const TCliEnvironment& environment);

// Pins the request's zone, then the window's readout pass for its target, instant and place,
// texts formatted with the current decimal separator and `locale`.
// Throws OrvalisError: the body model's own failures.
TReadoutReport ComputeReadoutReport(const TCliRequest& request, const TCliEnvironment& environment,
                                    const QLocale& locale);

// Runs a checked `readout` or `measure` request: results to `out`, failures and progress to
// `err`. Text output follows environment.Locale (decimal separator and date format), JSON is
// locale-independent. Returns ExitSuccess, or ExitFailure when the readout or any picture
// failed (the other pictures are still measured).
int RunRequest(const TCliRequest& request, std::ostream& out, std::ostream& err,
               const TCliEnvironment& environment);
