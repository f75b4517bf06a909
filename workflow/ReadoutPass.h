#pragma once

#include "astro/DateTime.h"
#include "measure/Readout.h"

#include <QLocale>

#include <optional>
#include <string>

// One readout pass, as every front runs it: the instant of the local date fields, its UTC
// line, then the readout of the target for the observer's place.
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
