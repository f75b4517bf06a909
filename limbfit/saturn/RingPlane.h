#pragma once

// Saturn's main rings in their own plane, radii in kilometres (Voyager and Cassini
// occultations, rounded as ring atlases give them), and the globe they surround.
inline constexpr double SaturnEquatorialRadius_km = 60268;
inline constexpr double SaturnPolarRadius_km = 54364;
inline constexpr double CRingInner_km = 74658;
inline constexpr double BRingInner_km = 92000;
inline constexpr double CassiniDivisionInner_km = 117580; // the B ring's outer edge
inline constexpr double ARingInner_km = 122170;
inline constexpr double ARingOuter_km = 136775;

// The globe's outline as seen from ring opening B (radians): minor over major axis.
double SaturnGlobeAxisRatio(double ringOpening_rad);
