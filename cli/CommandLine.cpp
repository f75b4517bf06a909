#include "cli/CommandLine.h"

#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"
#include "cli/ProcessTimeZone.h"
#include "measure/Readout.h"
#include "plot/PlotFile.h"
#include "workflow/FileNameBytes.h"
#include "workflow/HeaderValues.h"
#include "workflow/SettingsFile.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr char TimeNow[] = "now";

constexpr int MostJobs = 256; // threads; more only waste memory

struct TOptions {
    QCommandLineOption Target{"target", "", "T"};
    QCommandLineOption Time{"time", "", "YYYY-MM-DDTHH:MM"};
    QCommandLineOption Zone{"tz", "", "ZONE"};
    QCommandLineOption Utc{"utc"};
    QCommandLineOption Longitude{"lon", "", "DEG"};
    QCommandLineOption Latitude{"lat", "", "DEG"};
    QCommandLineOption PixelSize{"pixel-size", "", "UM"};
    QCommandLineOption Aperture{"aperture", "", "MM"};
    QCommandLineOption Json{"json"};
    QCommandLineOption Annotate{"annotate", "", "DIR"};
    QCommandLineOption Plot{"plot", "", "FILE"};
    QCommandLineOption Frames{"frames", "", "A-B"};
    QCommandLineOption Every{"every", "", "N"};
    QCommandLineOption Summary{"summary"};
    QCommandLineOption Jobs{"jobs", "", "N"};
    QCommandLineOption Help{{"h", "help"}};
    QCommandLineOption Version{"version"};

    // Options only `measure` takes.
    std::array<const QCommandLineOption*, 8> MeasureOnly() const {
        return {&PixelSize, &Aperture, &Annotate, &Plot, &Frames, &Every, &Summary, &Jobs};
    }
    std::array<const QCommandLineOption*, 17> All() const {
        return {&Target,    &Time,     &Zone, &Utc,      &Longitude, &Latitude,
                &PixelSize, &Aperture, &Json, &Annotate, &Plot,      &Frames,
                &Every,     &Summary,  &Jobs, &Help,     &Version};
    }
};

[[noreturn]] void Refuse(const QString& message) {
    throw TUsageError(PrintableFileName(message)); // it may quote what was typed
}

// The one value of an option, or `fallback` when it is absent; given twice is refused.
QString SingleValue(const QCommandLineParser& parser, const QCommandLineOption& option,
                    const QString& fallback = {}) {
    const QStringList values = parser.values(option);
    if (values.size() > 1) {
        Refuse(QStringLiteral("--%1 is given more than once").arg(option.names().constLast()));
    }
    return values.isEmpty() ? fallback : values.constFirst();
}

QString RequiredValue(const QCommandLineParser& parser, const QCommandLineOption& option) {
    if (!parser.isSet(option)) {
        Refuse(QStringLiteral("--%1 is required").arg(option.names().constLast()));
    }
    return SingleValue(parser, option);
}

// A decimal number as the window's fields read it, with "." as the separator.
long double Number(const QString& name, const QString& text) {
    const std::string digits = text.toStdString();
    long double value = 0;
    try {
        const TDecimalSeparatorScope point(".");
        value = StrToFloat(digits);
    } catch (const OrvalisError&) {
        Refuse(QStringLiteral("--%1: '%2' is not a number (write it with '.' as the decimal "
                              "separator)")
                   .arg(name, text));
    }
    if (!std::isfinite(value)) {
        Refuse(QStringLiteral("--%1: '%2' must be a finite number").arg(name, text));
    }
    return value;
}

long double Bounded(const QString& name, const QString& text, long double value,
                    TInputBounds bounds) {
    if (!bounds.Holds(value)) {
        Refuse(QStringLiteral("--%1: '%2' is not within %3 to %4")
                   .arg(name, text, QString::number(double(bounds.Least)),
                        QString::number(double(bounds.Most))));
    }
    return value;
}

long double BoundedNumber(const QString& name, const QString& text, TInputBounds bounds) {
    return Bounded(name, text, Number(name, text), bounds);
}

// The digits typed, once they read as a number within `bounds`.
std::string NumberText(const QString& name, const QString& text, TInputBounds bounds) {
    BoundedNumber(name, text, bounds);
    return text.toStdString();
}

int ApertureNumber(const QString& text) {
    int aperture_mm = 0;
    if (!TryStrToInt(text.toStdString(), aperture_mm) || aperture_mm <= 0) {
        Refuse(QStringLiteral("--aperture: '%1' must be a positive whole number of millimetres")
                   .arg(text));
    }
    Bounded(QStringLiteral("aperture"), text, aperture_mm, ApertureBounds);
    return aperture_mm;
}

std::optional<TDateTimeFields> TimeFields(const QString& text) {
    if (text == QLatin1String(TimeNow)) {
        return std::nullopt;
    }
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    TDateTime date = 0;
    TDateTime time = 0;
    const auto field = [&match](int i) { return match.captured(i).toInt(); };
    if (!match.hasMatch()) {
        Refuse(QStringLiteral("--time: '%1' is not YYYY-MM-DDTHH:MM or now").arg(text));
    }
    if (!TryEncodeDate(field(1), field(2), field(3), date) ||
        !TryEncodeTime(field(4), field(5), 0, 0, time)) {
        Refuse(QStringLiteral("--time: '%1' is no date and time of the calendar").arg(text));
    }
    return TDateTimeFields{field(1), field(2), field(3), field(4), field(5), 0, 0};
}

void ReadZone(const QCommandLineParser& parser, const TOptions& o, TCliRequest& request) {
    if (parser.isSet(o.Zone) && parser.isSet(o.Utc)) {
        Refuse(QStringLiteral("--tz and --utc exclude each other"));
    }
    if (parser.isSet(o.Utc)) {
        request.Zone = TTimeZoneChoice::Universal;
    } else if (parser.isSet(o.Zone)) {
        request.Zone = TTimeZoneChoice::Named;
        request.ZoneName = SingleValue(parser, o.Zone);
        if (!IsKnownTimeZone(request.ZoneName)) {
            Refuse(QStringLiteral("--tz: '%1' is no time zone of the system's database (an IANA "
                                  "name such as Asia/Seoul)")
                       .arg(request.ZoneName));
        }
    }
}

TCliCommand CommandNamed(const QString& name) {
    if (name == QLatin1String("readout")) {
        return TCliCommand::Readout;
    }
    if (name == QLatin1String("measure")) {
        return TCliCommand::Measure;
    }
    Refuse(QStringLiteral("unknown command '%1' (readout or measure)").arg(name));
}

void CheckFilesAndOptions(const QCommandLineParser& parser, const TOptions& o,
                          const TCliRequest& request) {
    if (request.Command == TCliCommand::Measure && request.Files.isEmpty()) {
        Refuse(QStringLiteral("measure needs at least one picture file"));
    }
    if (request.Command == TCliCommand::Readout) {
        if (!request.Files.isEmpty()) {
            Refuse(QStringLiteral("readout takes no files ('%1')").arg(request.Files.constFirst()));
        }
        for (const QCommandLineOption* option : o.MeasureOnly()) {
            if (parser.isSet(*option)) {
                Refuse(QStringLiteral("--%1 belongs to measure, not to readout")
                           .arg(option->names().constLast()));
            }
        }
    }
}

// A whole number of `name` within least..most.
int WholeNumber(const QString& name, const QString& text, int least, int most) {
    int value = 0;
    if (!TryStrToInt(text.toStdString(), value) || value < least || value > most) {
        Refuse(QStringLiteral("--%1: '%2' is no whole number from %3 to %4")
                   .arg(name, text, QString::number(least), QString::number(most)));
    }
    return value;
}

void ReadFrameChoice(const QCommandLineParser& parser, const TOptions& o, TCliRequest& request) {
    constexpr int most = std::numeric_limits<int>::max();
    if (parser.isSet(o.Frames)) {
        const QString text = SingleValue(parser, o.Frames);
        static const QRegularExpression pattern(QStringLiteral("^([0-9]+)-([0-9]*)$"));
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch()) {
            Refuse(QStringLiteral("--frames: '%1' is not A-B (frames counted from 1; A- runs to "
                                  "the end)")
                       .arg(text));
        }
        request.Frames.First = WholeNumber("frames", match.captured(1), 1, most);
        if (!match.captured(2).isEmpty()) {
            request.Frames.Last = WholeNumber("frames", match.captured(2), 1, most);
        }
        if (request.Frames.Last < request.Frames.First) {
            Refuse(QStringLiteral("--frames: '%1' ends before it begins").arg(text));
        }
    }
    if (parser.isSet(o.Every)) {
        request.Frames.Every = WholeNumber("every", SingleValue(parser, o.Every), 1, most);
    }
    request.Summary = parser.isSet(o.Summary);
    if (parser.isSet(o.Jobs)) {
        request.Jobs = WholeNumber("jobs", SingleValue(parser, o.Jobs), 1, MostJobs);
    }
}

// --target and --time, which `measure` may take from each file instead.
void ReadTargetAndTime(const QCommandLineParser& parser, const TOptions& o, TCliRequest& request) {
    const bool from_files = request.Command == TCliCommand::Measure;
    request.Given.Target = parser.isSet(o.Target);
    request.Given.Time = parser.isSet(o.Time);
    if (request.Given.Target || !from_files) {
        const QString target = RequiredValue(parser, o.Target);
        request.TargetIndex = TargetIndexFromName(target);
        if (request.TargetIndex < 0) {
            Refuse(QStringLiteral("--target: '%1' is no target (sun, mercury, venus, mars, "
                                  "jupiter, saturn, saturn-rings, an entry of the list or its "
                                  "index 0-6)")
                       .arg(target));
        }
    }
    if (request.Given.Time || !from_files) {
        request.Time = TimeFields(RequiredValue(parser, o.Time));
    }
}

void ReadValues(const QCommandLineParser& parser, const TOptions& o, TCliRequest& request) {
    using namespace Settings;
    ReadTargetAndTime(parser, o, request);
    ReadFrameChoice(parser, o, request);
    request.Given.Longitude = parser.isSet(o.Longitude);
    request.Given.Latitude = parser.isSet(o.Latitude);
    request.Given.PixelSize = parser.isSet(o.PixelSize);
    request.Given.Aperture = parser.isSet(o.Aperture);
    ReadZone(parser, o, request);
    request.LongitudeText =
        NumberText("lon", SingleValue(parser, o.Longitude, Longitude.Default), LongitudeBounds);
    request.LatitudeText =
        NumberText("lat", SingleValue(parser, o.Latitude, Latitude.Default), LatitudeBounds);
    request.PixelSize_um = BoundedNumber(
        "pixel-size", SingleValue(parser, o.PixelSize, SensorPixelSize.Default), PixelSizeBounds);
    request.Aperture_mm = ApertureNumber(SingleValue(parser, o.Aperture, Aperture.Default));
    request.Json = parser.isSet(o.Json);
    request.AnnotateFolder = SingleValue(parser, o.Annotate);
    if (parser.isSet(o.Annotate) && request.AnnotateFolder.isEmpty()) {
        Refuse(QStringLiteral("--annotate needs a folder"));
    }
    request.PlotPath = SingleValue(parser, o.Plot);
    if (parser.isSet(o.Plot) && !IsPlotFileName(request.PlotPath)) {
        Refuse(QStringLiteral("--plot: '%1' must end in .png or .svg").arg(request.PlotPath));
    }
}

} // namespace

int TargetIndexFromName(const QString& name) {
    for (int i = 0; i < TargetCount; ++i) {
        if (name.compare(QLatin1String(Targets()[i].Text), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(Targets()[i].ShortName), Qt::CaseInsensitive) == 0 ||
            name == QString::number(i)) {
            return i;
        }
    }
    return -1;
}

TCliRequest ParseCommandLine(const QStringList& arguments) {
    const TOptions o;
    QCommandLineParser parser;
    for (const QCommandLineOption* option : o.All()) {
        parser.addOption(*option);
    }
    // The parser skips the first argument as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("orvalis-cli")} + arguments)) {
        Refuse(parser.errorText());
    }
    TCliRequest request;
    if (parser.isSet(o.Help)) {
        return request;
    }
    if (parser.isSet(o.Version)) {
        request.Command = TCliCommand::Version;
        return request;
    }
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        Refuse(QStringLiteral("no command given (readout or measure)"));
    }
    request.Command = CommandNamed(positional.takeFirst());
    request.Files = positional;
    CheckFilesAndOptions(parser, o, request);
    ReadValues(parser, o, request);
    return request;
}

namespace {

// The usage text's commands and what they do.
QString CommandsText() {
    return QStringLiteral(
        "Usage:\n"
        "  orvalis-cli readout --target T --time YYYY-MM-DDTHH:MM [--tz ZONE | --utc]\n"
        "                      [--lon DEG] [--lat DEG] [--json]\n"
        "  orvalis-cli measure FILE... [--target T] [--time YYYY-MM-DDTHH:MM] [--tz ZONE | "
        "--utc]\n"
        "                      [--lon DEG] [--lat DEG] [--pixel-size UM] [--aperture MM]\n"
        "                      [--json] [--annotate DIR] [--frames A-B] [--every N]\n"
        "                      [--summary] [--jobs N] [--plot FILE.png|FILE.svg]\n"
        "  orvalis-cli --help | --version\n"
        "\n"
        "readout: the ephemeris of the target at the instant and place (UTC, Physical, "
        "System\n"
        "and the diameter in arc seconds). measure: per picture, the disk found, the two "
        "points\n"
        "across it and the composite focal length, as \"Auto calculation\" does in the "
        "window.\n"
        "A FITS, SER, EXIF or named file gives its own time, place, pixel size, aperture "
        "and\n"
        "target; an option given wins over the file. A SER video is measured frame by "
        "frame,\n"
        "then summarised.\n"
        "\n");
}

// The usage text's options, with the defaults they take.
QString OptionsText() {
    using namespace Settings;
    return QStringLiteral(
               "Options:\n"
               "  --target T        sun, mercury, venus, mars, jupiter, saturn, saturn-rings, an "
               "entry\n"
               "                    of the window's list (\"Saturn(includes rings)\", any case) or "
               "0-6\n"
               "  --time T          local civil time of the exposure, minutes (2015-03-01T09:00), "
               "or now\n"
               "  --tz ZONE         the zone of --time, an IANA name (Asia/Seoul); default: the "
               "machine's\n"
               "  --utc             --time is Universal Time\n"
               "  --lon DEG         observer's longitude, -180 to 180 degrees, east positive "
               "(default %1)\n"
               "  --lat DEG         observer's latitude, -90 to 90 degrees, north positive "
               "(default %2)\n"
               "  --pixel-size UM   the sensor's pixel size, 0.1 to 100 micrometres (default "
               "%3)\n"
               "  --aperture MM     the telescope's aperture, 1 to 20000 whole millimetres "
               "(default %4)\n"
               "  --json            machine-readable output: one JSON object per line, '.' for "
               "decimals\n"
               "  --annotate DIR    write each picture (not a video's frames) with the window's\n"
               "                    overlays and the result's caption to DIR/NAME-annotated.png;\n"
               "                    a file already there is never written over: the next free\n"
               "                    NAME-annotated-2.png, -3...\n"
               "  --plot FILE       the run's focal lengths plotted per frame of a video, or per\n"
               "                    picture and frame of several files, to FILE.png or FILE.svg\n"
               "  --frames A-B      a video's frames A to B, counted from 1 (A- to the end)\n"
               "  --every N         every N-th of those frames\n"
               "  --summary         after the files, one summary of all their focal lengths\n"
               "  --jobs N          pictures and frames measured at once, 1 to 256 (default: "
               "cores)\n"
               "  -h, --help        this text\n"
               "  --version         the program's version\n"
               "\n"
               "Numbers are written with '.' whatever the locale; text output uses the locale's\n"
               "decimal separator, as the window does. Exit status: 0 when everything was "
               "computed,\n"
               "1 when a picture or the computation failed, 2 for a bad option or value.\n")
        .arg(QLatin1String(Longitude.Default), QLatin1String(Latitude.Default),
             QLatin1String(SensorPixelSize.Default), QLatin1String(Aperture.Default));
}

} // namespace

QString UsageText() {
    return CommandsText() + OptionsText();
}
