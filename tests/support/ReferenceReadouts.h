#pragma once

#include <cstdlib>
#include <ctime>
#include <ostream>

// Reference readouts of the window, computed independently of this code from the program's
// own models, "." as the decimal separator. Texts are exact; ADArcSec to 1e-9 (it is the
// shown diameter, a tenth of an arc second, so any model change moves it by 0.1 or more).
struct TReferenceReadout {
    const char* Name;
    const char* Zone;
    int Year, Month, Day, Hour, Minute; // local civil time in Zone
    const char* Longitude;
    const char* Latitude;
    int TargetIndex;
    const char* Physical;
    const char* System;
    double ADArcSec;
};

inline void PrintTo(const TReferenceReadout& r, std::ostream* os) {
    *os << r.Name;
}

inline constexpr double ArcSecTolerance = 1e-9;

inline constexpr TReferenceReadout ReferenceReadouts[] = {
    {"Sun", "Asia/Seoul", 2015, 3, 1, 9, 0, "127.031863", "37.515230", 0,
     " Diameter : 32' 18.30\"  Magnitude : -26.75  Phase : 100.0%  Alt : 20° 50.64'", " ", 1938.3},
    {"Jupiter", "Asia/Seoul", 2015, 3, 1, 9, 0, "127.031863", "37.515230", 4,
     " Diameter : 44.60\"  Magnitude : -2.32  Phase : 99.8%  Alt : -27° 23.98'",
     " CM I : 19.4° CM II : 224.7° CM III : 139.3°", 44.6},
    {"SaturnGlobe", "Asia/Seoul", 2015, 3, 1, 9, 0, "127.031863", "37.515230", 5,
     " Diameter : 16.90\"  Magnitude : 0.33  Phase : 99.8%  Alt : 20° 48.98'",
     " CM I : 238.1° CM III : 271.7°", 16.9},
    {"SaturnRings", "Asia/Seoul", 2015, 3, 1, 9, 0, "127.031863", "37.515230", 6,
     " Diameter : 39.30\"  Magnitude : 0.33  Phase : 99.8%  Alt : 20° 48.98'",
     " CM I : 238.1° CM III : 271.7°", 39.3},
    {"Mars", "Europe/Berlin", 2021, 7, 15, 23, 30, "13.4", "52.52", 3,
     " Diameter : 3.70\"  Magnitude : 1.85  Phase : 97.9%  Alt : -7° 30.55'", " CM I : 30.5°", 3.7},
};

// Pins the process's time zone, as the local-time conversion reads it.
inline void PinTimeZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
}
