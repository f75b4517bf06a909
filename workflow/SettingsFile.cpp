#include "workflow/SettingsFile.h"

#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"
#include "workflow/IniText.h"
#include "workflow/SafeFile.h"

#include <OrvalisInstall.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int MaximumValueLength = 2047; // characters of a value read back
constexpr char Quote = '"';

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The INI reader trims blanks around a value; quotes keep them.
std::string QuoteWhenNeeded(const std::string& value) {
    if (value.empty()) {
        return value;
    }
    const bool quoted = value.size() >= 2 && value.front() == Quote && value.back() == Quote;
    if (quoted || IsBlank(value.front()) || IsBlank(value.back())) {
        return Quote + value + Quote;
    }
    return value;
}

std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && value.front() == Quote && value.back() == Quote) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// A line break would end the value's line and begin another key or section: each becomes a
// blank, as in a one-line field.
QString WithoutLineBreaks(QString value) {
    return value.replace(u'\r', u' ').replace(u'\n', u' ');
}

QString Decoded(const std::string& stored) {
    return QString::fromStdString(Unquote(stored));
}

} // namespace

class TIniFileData {
public:
    TIniText Text;
    TFileRead State = TFileRead::Missing;
    TFileIdentity Identity; // the file read: the one file a save may replace
};

TIniFile::TIniFile(const QString& path) : FPath(path), FData(std::make_unique<TIniFileData>()) {
    std::string bytes;
    FData->State = ReadRegularFile(QFile::encodeName(path).toStdString(), bytes, &FData->Identity);
    FData->Text = TIniText(std::move(bytes));
}

TIniFile::~TIniFile() = default;

QString TIniFile::ReadString(const char* section, const char* key,
                             const QString& default_value) const {
    const std::optional<std::string> value = FData->Text.Value(section, key);
    if (!value) {
        return default_value;
    }
    return Decoded(*value).left(MaximumValueLength);
}

int TIniFile::ReadInteger(const char* section, const char* key, int default_value) const {
    const std::optional<std::string> value = FData->Text.Value(section, key);
    int result = default_value;
    if (!value || !TryStrToInt(Unquote(*value), result)) {
        return default_value;
    }
    return result;
}

bool TIniFile::ReadBool(const char* section, const char* key, bool default_value) const {
    return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

void TIniFile::WriteString(const char* section, const char* key, const QString& value) {
    // A value read back unchanged keeps its bytes, also those that are no UTF-8.
    const std::optional<std::string> stored = FData->Text.Value(section, key);
    if (stored && Decoded(*stored) == value) {
        return;
    }
    FData->Text.SetValue(section, key, QuoteWhenNeeded(WithoutLineBreaks(value).toStdString()));
}

std::optional<std::string> TIniFile::ReadBytes(const char* section, const char* key) const {
    const std::optional<std::string> value = FData->Text.Value(section, key);
    return value ? std::optional<std::string>(Unquote(*value)) : std::nullopt;
}

void TIniFile::WriteBytes(const char* section, const char* key, const std::string& bytes) {
    const std::optional<std::string> stored = ReadBytes(section, key);
    if (stored && *stored == bytes) {
        return;
    }
    std::string value = bytes;
    std::replace(value.begin(), value.end(), '\r', ' ');
    std::replace(value.begin(), value.end(), '\n', ' ');
    FData->Text.SetValue(section, key, QuoteWhenNeeded(value));
}

void TIniFile::WriteInteger(const char* section, const char* key, int value) {
    FData->Text.SetValue(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const char* section, const char* key, bool value) {
    WriteInteger(section, key, value ? 1 : 0);
}

void TIniFile::UpdateFile() const {
    const QString full_path = QFileInfo(FPath).absoluteFilePath();
    if (FData->State == TFileRead::Unreadable) {
        // What was not read cannot be kept: the user's file stays as it is.
        throw OrvalisError(
            Format("Unable to read %s, so it was not written", {full_path.toStdString()}));
    }
    QDir().mkpath(QFileInfo(full_path).absolutePath());
    if (FData->State == TFileRead::NotRegular ||
        !ReplaceFileSafely(QFile::encodeName(full_path).toStdString(), FData->Text.Bytes(),
                           &FData->Identity)) {
        throw OrvalisError(Format("Unable to write to %s", {full_path.toStdString()}));
    }
}

QString MendedStoredNumber(const QString& stored) {
    const std::string separator = DecimalSeparator();
    const std::string text = stored.toStdString();
    if (separator == "." || ReadTypedNumber(text).Value) {
        return stored;
    }
    {
        const TDecimalSeparatorScope written(".");
        if (!ReadTypedNumber(text).Value) {
            return stored;
        }
    }
    return QString::fromStdString(WithUserSeparator(text));
}

QString UserConfigHome(const QString& xdg_config_home, const QString& home) {
    if (!xdg_config_home.isEmpty() && QDir::isAbsolutePath(xdg_config_home)) {
        return xdg_config_home;
    }
    return home + QStringLiteral("/.config");
}

QString ChooseSettingsFile(const QString& beside_executable, bool installed, bool folder_writable,
                           bool file_writable, const QString& config_home) {
    if (!installed && (folder_writable || file_writable)) {
        return beside_executable;
    }
    const QFileInfo file(beside_executable);
    return config_home + u'/' + file.completeBaseName() + u'/' + file.fileName();
}

bool IsInstalledProgram(const QString& executable_folder) {
    return QFileInfo(QDir(executable_folder).filePath(QLatin1String(OrvalisDesktopEntryFromBin)))
        .isFile();
}

QString SettingsFilePath(const QString& executable_path) {
    const QFileInfo executable(executable_path);
    const QString folder = executable.absolutePath();
    const QString beside = folder + u'/' + executable.completeBaseName() + QStringLiteral(".ini");
    const QFileInfo file(beside);
    const QString config_home =
        UserConfigHome(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
    return ChooseSettingsFile(beside, IsInstalledProgram(folder), QFileInfo(folder).isWritable(),
                              file.exists() && file.isWritable(), config_home);
}
