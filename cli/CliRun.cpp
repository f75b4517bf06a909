#include "cli/CliRun.h"

#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"
#include "cli/AnnotatedPicture.h"
#include "cli/PreciseCli.h"
#include "cli/ProcessTimeZone.h"
#include "workflow/ReadoutPass.h"

#include <optional>
#include <ostream>

namespace {

constexpr char ProgramName[] = "orvalis-cli";
constexpr qsizetype ProgressLeastFiles = 4; // fewer files finish before a progress line helps
constexpr char EraseLine[] = "\r\x1b[K";    // back to the column 0, clear to the end

// An option's number ("." inside) as the window's field would hold it in the user's locale.
std::string WithUserSeparator(std::string text) {
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        text.replace(point, 1, DecimalSeparator());
    }
    return text;
}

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

// The given minute, or the clock's with its seconds dropped, as the window's fields take it.
TDateTimeFields LocalFields(const TCliRequest& request, const TCliEnvironment& environment) {
    if (request.Time) {
        return *request.Time;
    }
    TDateTimeFields now = DecodeDateTime(environment.Now());
    now.Second = 0;
    now.Millisecond = 0;
    return now;
}

// One line on standard error, rewritten for every file while many files are measured.
class TProgress {
public:
    TProgress(std::ostream& err, qsizetype total, bool shown)
        : FErr(err), FTotal(total), FShown(shown && total >= ProgressLeastFiles) {}

    void Show(qsizetype index, const QString& file) {
        if (FShown) {
            FErr << EraseLine << "[" << index + 1 << "/" << FTotal << "] " << file.toStdString()
                 << std::flush;
        }
    }
    void Clear() {
        if (FShown) {
            FErr << EraseLine << std::flush;
        }
    }

private:
    std::ostream& FErr;
    qsizetype FTotal;
    bool FShown;
};

void ReportFailure(const TCliRequest& request, const QString& file, const std::string& message,
                   std::ostream& out, std::ostream& err) {
    err << ProgramName << ": " << file.toStdString() << ": " << message << '\n' << std::flush;
    if (request.Json) {
        out << JsonLine(FailureJson(file, message)) << '\n' << std::flush;
    }
}

struct TFileResult {
    TPictureMeasurement Measurement;
    TResultInputs Result;
    QString AnnotatedPath;       // empty without --annotate
    std::string AnnotateFailure; // the measurement stands when only its picture failed
};

TFileResult MeasureFile(const QString& file, const TReadoutReport& report, const TOptics& optics,
                        std::optional<TAnnotationNames>& names) {
    TFileResult r{MeasurePicture(file, report, optics, names.has_value()), {}, {}, {}};
    r.Result = ResultInputsOf(file, r.Measurement, report, optics);
    if (names) {
        try {
            r.AnnotatedPath =
                WriteAnnotatedPicture(AnnotatedPicture(r.Measurement, r.Result), *names, file);
        } catch (const OrvalisError& failure) {
            r.AnnotateFailure = failure.what();
        }
    }
    return r;
}

std::string ResultText(const TCliRequest& request, const QString& file, const TFileResult& r,
                       double ad_arcsec) {
    if (!request.Json) {
        return MeasurementText(file, r.Measurement) + '\n' + ResultLine(r.Result);
    }
    QJsonObject json = MeasurementJson(file, r.Measurement, ad_arcsec, r.AnnotatedPath);
    json.insert("precise", PreciseJson(r.Measurement));
    json.insert("result_line", QString::fromStdString(ResultLine(r.Result)));
    if (!r.AnnotateFailure.empty()) {
        json.insert("annotate_error", QString::fromStdString(r.AnnotateFailure));
    }
    return JsonLine(json);
}

int MeasureFiles(const TCliRequest& request, const TReadoutReport& report, std::ostream& out,
                 std::ostream& err, const TCliEnvironment& environment) {
    const double ad_arcsec = report.Readout.ADArcSec;
    const TOptics optics = OpticsOf(request.PixelSize_um, request.Aperture_mm);
    std::optional<TAnnotationNames> names;
    if (!request.AnnotateFolder.isEmpty()) {
        names.emplace(request.AnnotateFolder, request.Files);
    }
    TProgress progress(err, request.Files.size(), environment.ErrorsToTerminal);
    int status = ExitSuccess;
    for (qsizetype i = 0; i < request.Files.size(); ++i) {
        const QString& file = request.Files[i];
        progress.Show(i, file);
        try {
            const TFileResult r = MeasureFile(file, report, optics, names);
            progress.Clear();
            out << ResultText(request, file, r, ad_arcsec) << '\n' << std::flush;
            if (!r.AnnotateFailure.empty()) {
                err << ProgramName << ": " << file.toStdString() << ": " << r.AnnotateFailure
                    << '\n'
                    << std::flush;
                status = ExitFailure;
            }
        } catch (const std::exception& failure) {
            progress.Clear();
            ReportFailure(request, file, failure.what(), out, err);
            status = ExitFailure;
        }
    }
    return status;
}

} // namespace

TReadoutReport ComputeReadoutReport(const TCliRequest& request, const TCliEnvironment& environment,
                                    const QLocale& locale) {
    PinZone(request);
    const std::optional<TReadoutPass> pass = RunReadoutPass(
        LocalFields(request, environment), request.TargetIndex,
        WithUserSeparator(request.LongitudeText), WithUserSeparator(request.LatitudeText), locale);
    if (!pass) {
        throw OrvalisError("the time is no date and time of the calendar");
    }
    if (!pass->Readout) {
        throw OrvalisError(pass->Failure);
    }
    TReadoutReport report;
    report.TargetIndex = request.TargetIndex;
    report.Day = pass->Instant.Day;
    report.UT = pass->Instant.UT;
    report.UniversalTime = pass->UniversalTime;
    report.Readout = *pass->Readout;
    report.Observer = {double(StrToFloat(WithUserSeparator(request.LongitudeText))),
                       double(StrToFloat(WithUserSeparator(request.LatitudeText)))};
    return report;
}

int RunRequest(const TCliRequest& request, std::ostream& out, std::ostream& err,
               const TCliEnvironment& environment) {
    const QLocale locale = request.Json ? QLocale::c() : environment.Locale;
    const TDecimalSeparatorScope separator(locale.decimalPoint().toStdString());
    TReadoutReport report;
    try {
        report = ComputeReadoutReport(request, environment, locale);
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
    return MeasureFiles(request, report, out, err, environment);
}
