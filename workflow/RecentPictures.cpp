#include "workflow/RecentPictures.h"

#include "workflow/FileNameBytes.h"
#include "workflow/SettingsFile.h"

#include <climits>

namespace {

// The longest path the system opens, in bytes: a longer value names no file.
constexpr size_t LongestPath_bytes = PATH_MAX - 1;

QByteArray RecentKey(int place) {
    return Settings::RecentPictureKey + QByteArray::number(place + 1);
}

// An empty value only replaces one that is there: a history never used adds no lines.
void WriteOrClear(TIniFile& ini, const char* key, const QString& value) {
    if (value.isEmpty() && !ini.ReadBytes(Settings::PicturesSection, key)) {
        return;
    }
    ini.WriteBytes(Settings::PicturesSection, key, FileNameBytes(value));
}

// A name as the file system's bytes, whole: no cut at the length of a text value.
QString NameAt(const TIniFile& ini, const char* key) {
    const std::optional<std::string> bytes = ini.ReadBytes(Settings::PicturesSection, key);
    return bytes && bytes->size() <= LongestPath_bytes ? FileNameFromBytes(*bytes) : QString();
}

} // namespace

void TPictureHistory::Opened(const QString& path) {
    const QString absolute = AbsoluteFileName(path);
    Recent.removeAll(absolute);
    Recent.prepend(absolute);
    while (Recent.size() > Settings::RecentPictureCount) {
        Recent.removeLast();
    }
}

bool TPictureHistory::Forget(const QString& path) {
    return Recent.removeAll(path) > 0;
}

TPictureHistory ReadPictureHistory(const TIniFile& ini) {
    using namespace Settings;
    TPictureHistory history;
    history.Folder = NameAt(ini, PictureFolder.Name);
    for (int place = 0; place < RecentPictureCount; ++place) {
        const QString path = NameAt(ini, RecentKey(place).constData());
        if (!path.isEmpty() && !history.Recent.contains(path)) {
            history.Recent << path;
        }
    }
    return history;
}

void WritePictureHistory(TIniFile& ini, const TPictureHistory& history) {
    using namespace Settings;
    WriteOrClear(ini, PictureFolder.Name, history.Folder);
    for (int place = 0; place < RecentPictureCount; ++place) {
        WriteOrClear(ini, RecentKey(place).constData(), history.Recent.value(place));
    }
}
