#include "cli/ProcessTimeZone.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdlib>
#include <ctime>

namespace {

constexpr char SystemZoneFolder[] = "/usr/share/zoneinfo";
constexpr char ZoneFileMagic[] = "TZif";
constexpr char UniversalTimeZone[] = "UTC0"; // POSIX form: no zone file needed

QString ZoneFolder() {
    const QString folder = qEnvironmentVariable("TZDIR");
    return folder.isEmpty() ? QString::fromLatin1(SystemZoneFolder) : folder;
}

} // namespace

bool IsKnownTimeZone(const QString& zone) {
    // Names only: no absolute path, no climbing out of the database.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$"));
    if (!name.match(zone).hasMatch()) {
        return false;
    }
    QFile file(ZoneFolder() + u'/' + zone);
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return file.read(sizeof ZoneFileMagic - 1) == ZoneFileMagic;
}

void PinProcessTimeZone(const QString& zone) {
    const QByteArray value = zone.isEmpty() ? QByteArray(UniversalTimeZone) : zone.toUtf8();
    setenv("TZ", value.constData(), 1);
    tzset();
}
