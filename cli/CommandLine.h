#pragma once

#include "astro/DateTime.h"
#include "workflow/FrameLoop.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <string>

// A command line the program cannot run: the message names the option and the value.
class TUsageError : public std::runtime_error {
public:
    explicit TUsageError(const std::string& message) : std::runtime_error(message) {}
};

enum class TCliCommand { Readout, Measure, Help, Version };

// Whose clock the given time is read on.
enum class TTimeZoneChoice {
    Machine,   // the machine's own zone (no --tz, no --utc)
    Named,     // --tz ZONE
    Universal, // --utc
};

// Which of the options that a file's own facts stand in for were given: a given option wins
// over the file.
struct TGivenOptions {
    bool Target = false;
    bool Time = false;
    bool Longitude = false;
    bool Latitude = false;
    bool PixelSize = false;
    bool Aperture = false;
};

// One run of the program, every value checked. The place keeps the digits typed ("." as the
// decimal separator) for the readout; the optics are read once, here.
struct TCliRequest {
    TCliCommand Command = TCliCommand::Help;
    QStringList Files;
    int TargetIndex = -1;
    std::optional<TDateTimeFields> Time; // local civil time, minutes; nullopt for "now"
    TTimeZoneChoice Zone = TTimeZoneChoice::Machine;
    QString ZoneName;
    std::string LongitudeText;    // degrees, east +
    std::string LatitudeText;     // degrees, north +
    long double PixelSize_um = 0; // read with "." as the window's field reads its text
    int Aperture_mm = 0;          // whole millimetres
    bool Json = false;
    QString AnnotateFolder; // empty: no annotated pictures
    QString PlotPath;       // a .png or .svg of the run's focal lengths; empty: none
    TGivenOptions Given;
    TFrameChoice Frames;
    bool Summary = false; // one summary over every file's results after them
    int Jobs = 0;         // pictures and frames measured at once; 0: one per core
};

// Reads the arguments (without the program name): a command, its files and its options.
// Throws TUsageError for an unknown command or option, a missing or repeated value, a value
// that is not what its option takes, or options that do not belong together.
TCliRequest ParseCommandLine(const QStringList& arguments);

// The target list's index for an entry text (any case), an index 0-6 or a short name
// ("sun", ..., "saturn", "saturn-rings"); -1 for anything else.
int TargetIndexFromName(const QString& name);

// The text of --help.
QString UsageText();
