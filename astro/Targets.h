#pragma once

#include "astro/AstronomyUnit.h"

#include <array>
#include <memory>

// One entry of the target list: the body class, the planet number of the physical
// ephemeris and which apparent diameter (degrees) is measured.
struct TTarget {
    const char* Text;
    const char* ShortName; // the command line's: lower case, no blanks
    int PlanetNumber;
    std::unique_ptr<TPlanets> (*CreateBody)();
    long double (*AngularDiameterDeg)(const TPlanets& body, long double day);
};

inline constexpr int TargetCount = 7;

// The list's indices, as the settings file and the command line store them.
enum TTargetIndex : int {
    SunTarget,
    MercuryTarget,
    VenusTarget,
    MarsTarget,
    JupiterTarget,
    SaturnGlobeTarget,
    SaturnRingsTarget,
};

// "Sun", "Mercury", "Venus", "Mars", "Jupiter", "Saturn(excludes rings)" (the globe) and
// "Saturn(includes rings)" (the outer ring), in the order of the window's list.
const std::array<TTarget, TargetCount>& Targets();
