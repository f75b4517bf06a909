#include "cli/CliRun.h"

#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"
#include "cli/BatchRun.h"
#include "cli/PreciseCli.h"
#include "cli/ProcessTimeZone.h"
#include "workflow/ReadoutPass.h"

#include <optional>
#include <ostream>

namespace {

constexpr char ProgramName[] = "orvalis-cli";

void PinZone(const TCliRequest& request) {
    switch (request.Zone) {
    case TTimeZoneChoice::Named:
        PinProcessTimeZone(request.ZoneName);
        break;
    case TTimeZoneChoice::Universal:
        PinProcessTimeZone({});
        break;
    case TTimeZoneChoice::Machine:
        break;
    }
}

} // namespace

TDateTimeFields LocalFields(const TCliRequest& request, const TCliEnvironment& environment) {
    if (request.Time) {
        return *request.Time;
    }
    TDateTimeFields now = DecodeDateTime(environment.Now());
    now.Second = 0;
    now.Millisecond = 0;
    return now;
}

TReadoutReport ComputeReadoutReport(const TCliRequest& request, const TCliEnvironment& environment,
                                    const QLocale& locale) {
    PinZone(request);
    const std::string longitude = WithUserSeparator(request.LongitudeText);
    const std::string latitude = WithUserSeparator(request.LatitudeText);
    return ReadoutReport(RunReadoutPass(LocalFields(request, environment), request.TargetIndex,
                                        longitude, latitude, locale),
                         request.TargetIndex, longitude, latitude);
}

int RunRequest(const TCliRequest& request, std::ostream& out, std::ostream& err,
               const TCliEnvironment& environment) {
    const QLocale locale = request.Json ? QLocale::c() : environment.Locale;
    const TDecimalSeparatorScope separator(locale.decimalPoint().toStdString());
    // Without --time or --target each file gives its own, so there is no run's readout.
    const bool one_readout = request.Given.Time && request.Given.Target;
    TReadoutReport report;
    try {
        if (request.Command == TCliCommand::Readout || one_readout) {
            report = ComputeReadoutReport(request, environment, locale);
        } else {
            PinZone(request);
        }
    } catch (const std::exception& failure) {
        err << ProgramName << ": " << failure.what() << '\n';
        return ExitFailure;
    }
    if (request.Command == TCliCommand::Readout) {
        if (!request.Json) {
            out << ReadoutText(report);
            return ExitSuccess;
        }
        QJsonObject json = ReadoutJson(report);
        json.insert("precise_ephemeris", PreciseEphemerisJson(report));
        out << JsonLine(json) << '\n';
        return ExitSuccess;
    }
    return MeasureFiles(request, one_readout ? std::optional(report) : std::nullopt, out, err,
                        environment, locale);
}
