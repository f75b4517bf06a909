#include "workflow/RecentPictures.h"

#include "workflow/SettingsFile.h"

#include <QFileInfo>

namespace {

QByteArray RecentKey(int place) {
    return Settings::RecentPictureKey + QByteArray::number(place + 1);
}

// A value can hold no line break, so this is never read back from a key that is there.
const QString Missing = QStringLiteral("\n");

// An empty value only replaces one that is there: a history never used adds no lines.
void WriteOrClear(TIniFile& ini, const char* key, const QString& value) {
    if (value.isEmpty() && ini.ReadString(Settings::PicturesSection, key, Missing) == Missing) {
        return;
    }
    ini.WriteString(Settings::PicturesSection, key, value);
}

} // namespace

void TPictureHistory::Opened(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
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
    history.Folder = ini.ReadString(PicturesSection, PictureFolder.Name, PictureFolder.Default);
    for (int place = 0; place < RecentPictureCount; ++place) {
        const QString path = ini.ReadString(PicturesSection, RecentKey(place).constData(), {});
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
