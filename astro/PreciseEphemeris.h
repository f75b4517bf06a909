#pragma once

#include "astro/TimeScales.h"

#include <optional>

// The apparent size of a target from ERFA's ephemerides (eraEpv00 for the Earth, eraPlan94
// for the planets) and the radii of the limb a picture shows: what the precise focal length
// divides a fitted diameter by.

// The targets in the order of the window's list, so that a target index converts directly.
enum class TEphemerisBody { Sun, Mercury, Venus, Mars, Jupiter, SaturnGlobe, SaturnRings };
inline constexpr int EphemerisBodyCount = 7;

// The observer on the WGS84 ellipsoid at height 0: longitude east +, latitude north +.
struct TObserverPlace {
    double Longitude_deg = 0;
    double Latitude_deg = 0;
};

struct TApparentSize {
    double EquatorialDiameter_arcsec = 0;
    double PolarDiameter_arcsec = 0; // of the outline as seen, tilted pole included
    double Distance_km = 0;          // to where the body was when the light left it
    double GeometricDistance_km = 0; // to where the body is at the same instant
    double LightTime_s = 0;
    double EquatorialRadius_km = 0; // of the visible limb (the rings' outer edge)
    double PolarRadius_km = 0;      // the same, polar
    double DistanceUncertainty = 0; // relative, one standard error
    double RadiusUncertainty = 0;   // relative, one standard error
    double DiameterUncertainty = 0; // the two in quadrature
    bool InsideRange = false;       // within the dates the series are made for
};

// The equatorial radius (km) of the limb a picture shows: the rings' outer edge for
// SaturnRings, Venus's cloud tops, the Sun's visible limb.
double VisibleLimbRadius_km(TEphemerisBody body);

// The apparent size of `body` at `when` for the observer (the Earth's centre when nullopt).
// Inside the range means within eraEpv00's 1900-2100 (J2000 +- 100 Julian years, TT) and
// eraPlan94's 1000-3000; outside it the values are still computed but must be shown as such.
// The distance's uncertainty is ERFA's stated rms position error (against JPL DE200, 1960-2025;
// times 1.5 outside 1800-2050 as ERFA states for 1000-3000) over the distance.
TApparentSize PreciseApparentSize(TEphemerisBody body, const TTimeScales& when,
                                  const std::optional<TObserverPlace>& observer);
