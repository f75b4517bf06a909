#pragma once

#include <QString>

// Whether `zone` names a zone of the system's time-zone database (an IANA name such as
// Asia/Seoul) that the C library can load: a TZif file under $TZDIR, else
// /usr/share/zoneinfo. The C library would silently read an unknown name as UTC.
bool IsKnownTimeZone(const QString& zone);

// Pins the zone the C library converts local times in, for the rest of the process: `zone`
// (an IANA name), or Universal Time when `zone` is empty. The astro layer reads TZ.
void PinProcessTimeZone(const QString& zone);
