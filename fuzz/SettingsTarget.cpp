// Fuzz target: arbitrary bytes as the settings file. Reads the six keys as the window does,
// writes them back as it does at exit, and reads the written file again: every text must
// come back exactly as it was read, and the integers as written. A crash, a sanitizer
// report, a hang or a value that does not survive the round trip is a finding.

#include "workflow/SettingsFile.h"
#include "astro/OrvalisError.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

using namespace Settings;

constexpr int kTargetCount = 7; // entries of the window's target list
const std::array<const TTextKey*, 4> kTextKeys = {&SensorPixelSize, &Aperture, &Longitude,
                                                  &Latitude};

void Require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "Broken invariant: %s\n", what);
    std::abort();
}

// The values the window takes from the file at start.
struct Values {
    std::array<QString, 4> texts;
    bool autoCalc = false;
    int target = 0;
};

Values Read(const TIniFile& ini) {
    Values values;
    for (size_t i = 0; i < kTextKeys.size(); ++i)
        values.texts[i] =
            ini.ReadString(Section, kTextKeys[i]->Name, QString::fromLatin1(kTextKeys[i]->Default));
    values.autoCalc = ini.ReadBool(Section, AutoCalc.Name, AutoCalc.Default != 0);
    values.target = ini.ReadInteger(Section, TargetIndex.Name, TargetIndex.Default);
    return values;
}

// As the window writes at exit: a target outside the list is written as the default.
int TargetWritten(int target) {
    return target >= 0 && target < kTargetCount ? target : TargetIndex.Default;
}

void Write(TIniFile& ini, const Values& values) {
    for (size_t i = 0; i < kTextKeys.size(); ++i)
        ini.WriteString(Section, kTextKeys[i]->Name, values.texts[i]);
    ini.WriteBool(Section, AutoCalc.Name, values.autoCalc);
    ini.WriteInteger(Section, TargetIndex.Name, TargetWritten(values.target));
    ini.UpdateFile();
}

const QString& SettingsPath() {
    static const QTemporaryDir folder; // removed at exit
    static const QString path = QDir(folder.path()).filePath(QStringLiteral("orvalis.ini"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(SettingsPath().toStdString(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    Values read;
    {
        TIniFile ini(SettingsPath());
        read = Read(ini);
        try {
            Write(ini, read);
        } catch (const OrvalisError&) {
            return 0; // the file could not be written: reported to the user, not a finding
        }
    }
    const Values again = Read(TIniFile(SettingsPath()));
    for (size_t i = 0; i < kTextKeys.size(); ++i)
        Require(again.texts[i] == read.texts[i], "a text comes back as it was read");
    Require(again.autoCalc == read.autoCalc, "the check box comes back");
    Require(again.target == TargetWritten(read.target), "the target comes back as written");
    return 0;
}
