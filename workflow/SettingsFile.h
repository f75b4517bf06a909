#pragma once

#include "measure/Readout.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

class TIniFileData;

// The settings keys, each declared once with its default; all in one section.
namespace Settings {
inline constexpr char Section[] = "Information";

struct TTextKey {
    const char* Name;
    const char* Default;
};
struct TIntegerKey {
    const char* Name;
    int Default;
};

inline constexpr TTextKey SensorPixelSize{"SensorPixelSize", "3.75"}; // micrometres
inline constexpr TTextKey Aperture{"Aperture", "203"};                // millimetres
inline constexpr TIntegerKey AutoCalc{"AutoCalc", 0};                 // 0 or 1
inline constexpr TIntegerKey TargetIndex{"TagetIndex", JupiterTarget};
inline constexpr TTextKey Longitude{"Longitude", "127.031863"}; // degrees, east +
inline constexpr TTextKey Latitude{"Latitude", "37.515230"};    // degrees, north +

// The program's memory of pictures, apart from the six remembered inputs above.
inline constexpr char PicturesSection[] = "Pictures";
inline constexpr TTextKey PictureFolder{"Folder", ""}; // where the open dialog starts
inline constexpr char RecentPictureKey[] = "Recent";   // "Recent1", newest, to "Recent8"
inline constexpr int RecentPictureCount = 8;

// The window's own additions, written only once the user sets them.
inline constexpr TTextKey NativeFocalLength{"NativeFocalLength", ""}; // millimetres; "" unknown
inline constexpr TIntegerKey NightMode{"NightMode", 0};               // 0 or 1
// The picture box's zoom: "fit", or view pixels per picture pixel; "" the actual pixels.
inline constexpr TTextKey PictureZoom{"PictureZoom", ""};
} // namespace Settings

// An INI file of "[section]" and "key=value" lines, read whole when constructed and replaced
// whole by UpdateFile; only the lines of the keys written change, every other byte is kept.
// Text values come back exactly as written: one pair of double quotes is added around a value
// that begins or ends with a blank or is itself quoted, and taken off when read; a line break
// in a value is written as a blank.
class TIniFile {
public:
    // Reads `path` when it is a regular file; a missing or unreadable file reads as empty.
    explicit TIniFile(const QString& path);
    ~TIniFile();

    // The value as written, cut to 2047 characters; `default_value` when the key is missing.
    QString ReadString(const char* section, const char* key, const QString& default_value) const;
    // Decimal, or hexadecimal after "$" or "0x"; `default_value` for a missing key or a value
    // that is no 32-bit integer.
    int ReadInteger(const char* section, const char* key, int default_value) const;
    // ReadInteger's value: any non-zero integer is true.
    bool ReadBool(const char* section, const char* key, bool default_value) const;

    void WriteString(const char* section, const char* key, const QString& value);
    // A value's bytes as they stand (a file name, not necessarily UTF-8), not cut; nullopt
    // for a missing key. Written as WriteString writes a text.
    std::optional<std::string> ReadBytes(const char* section, const char* key) const;
    void WriteBytes(const char* section, const char* key, const std::string& bytes);
    void WriteInteger(const char* section, const char* key, int value);
    void WriteBool(const char* section, const char* key, bool value);

    // Replaces the file safely (ReplaceFileSafely: a symlink's target, a file of several
    // names or of another owner written in place, keeping its identity), creating its folder
    // when missing; on any failure the old file is left whole, and a file that is not the one
    // read (replaced or created meanwhile) is left alone. Throws OrvalisError("Unable to write
    // to <full path>"), or "Unable to read <full path>, so it was not written" for a file that
    // is there but could not be read. A folder, FIFO or device is neither read nor written.
    void UpdateFile() const;

private:
    QString FPath;
    std::unique_ptr<TIniFileData> FData;
};

// A stored number written with "." where the user's separator is another: the same number in
// the user's form. Any other text, also a number already in the user's form, comes back as is.
QString MendedStoredNumber(const QString& stored);

// The settings file "<executable name>.ini": in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config) under "<executable name>/" when the program is installed
// (IsInstalledProgram), else beside the executable when that folder is writable or the file
// there exists and is writable, else in the configuration folder too.
QString SettingsFilePath(const QString& executable_path);

// The choice itself, for a file `beside_executable` and the user's `config_home` folder. An
// installed program never writes beside itself, even where its folder is writable (root).
QString ChooseSettingsFile(const QString& beside_executable, bool installed, bool folder_writable,
                           bool file_writable, const QString& config_home);

// True when `executable_folder` lies in an installed layout: the program's desktop entry is
// found where an installation puts it relative to the programs' folder
// (bin/../share/applications). A build folder has none.
bool IsInstalledProgram(const QString& executable_folder);

// $XDG_CONFIG_HOME when it is an absolute path, else `home`/.config.
QString UserConfigHome(const QString& xdg_config_home, const QString& home);
