#pragma once

#include "cli/CliOutput.h"
#include "cli/CliRun.h"
#include "cli/CommandLine.h"

#include <QLocale>

#include <iosfwd>
#include <optional>

// orvalis-cli measure over its files: pictures and video frames measured on request.Jobs
// threads (one per core when 0), results written in the order of the files and frames, a
// video's frames followed by their summary, and with --summary one over everything. Only a
// few pictures are held at once, however many files and frames there are. `shared` is the
// run's readout when --target and --time were given. Returns ExitSuccess, ExitFailure when a
// picture or a whole video failed, or ExitUsage when a file left out a time or target no
// option gave (the other files are still measured).
int MeasureFiles(const TCliRequest& request, const std::optional<TReadoutReport>& shared,
                 std::ostream& out, std::ostream& err, const TCliEnvironment& environment,
                 const QLocale& locale);
