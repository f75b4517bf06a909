#include "workflow/SettingsFile.h"

#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"

#include <OrvalisInstall.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Debian's header lacks ConvertUTF.h; narrow UTF-8 strings need no conversion.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace {

constexpr int MaximumValueLength = 2047; // characters of a value read back
constexpr char Quote = '"';

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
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

} // namespace

class TIniFileData {
public:
    CSimpleIniA Ini{/*isUtf8*/ true};
};

TIniFile::TIniFile(const QString& path) : FPath(path), FData(std::make_unique<TIniFileData>()) {
    FData->Ini.SetSpaces(false);
    if (QFileInfo(path).isFile()) {
        FData->Ini.LoadFile(QFile::encodeName(path).constData());
    }
}

TIniFile::~TIniFile() = default;

QString TIniFile::ReadString(const char* section, const char* key,
                             const QString& default_value) const {
    const char* value = FData->Ini.GetValue(section, key, nullptr);
    if (value == nullptr) {
        return default_value;
    }
    return QString::fromStdString(Unquote(value)).left(MaximumValueLength);
}

int TIniFile::ReadInteger(const char* section, const char* key, int default_value) const {
    const char* value = FData->Ini.GetValue(section, key, nullptr);
    int result = default_value;
    if (value == nullptr || !TryStrToInt(Unquote(value), result)) {
        return default_value;
    }
    return result;
}

bool TIniFile::ReadBool(const char* section, const char* key, bool default_value) const {
    return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

void TIniFile::WriteString(const char* section, const char* key, const QString& value) {
    FData->Ini.SetValue(section, key, QuoteWhenNeeded(value.toStdString()).c_str());
}

void TIniFile::WriteInteger(const char* section, const char* key, int value) {
    FData->Ini.SetValue(section, key, std::to_string(value).c_str());
}

void TIniFile::WriteBool(const char* section, const char* key, bool value) {
    WriteInteger(section, key, value ? 1 : 0);
}

void TIniFile::UpdateFile() const {
    const QString full_path = QFileInfo(FPath).absoluteFilePath();
    QDir().mkpath(QFileInfo(full_path).absolutePath());
    const SI_Error status =
        FData->Ini.SaveFile(QFile::encodeName(full_path).constData(), /*addSignature*/ false);
    if (status < 0) {
        throw OrvalisError(Format("Unable to write to %s", {full_path.toStdString()}));
    }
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
