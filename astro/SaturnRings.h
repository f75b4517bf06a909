#pragma once

// Saturn's globe and main rings, radii in kilometres: the globe's 1-bar radii of IAU WGCCRE
// 2015 (Archinal et al. 2018, Celest. Mech. Dyn. Astr. 130, 22); the ring edges from the
// Voyager and Cassini occultations (Cuzzi et al. 2010, Icarus 209, 1), rounded as ring atlases
// give them; the readout's ring radius from the body model the window's readout keeps.
inline constexpr double SaturnEquatorialRadius_km = 60268;
inline constexpr double SaturnPolarRadius_km = 54364;
inline constexpr double CRingInner_km = 74658;
inline constexpr double BRingInner_km = 92000;
inline constexpr double BRingOuter_km = 117580; // the Cassini division's inner edge
inline constexpr double ARingInner_km = 122170;
inline constexpr double ARingOuter_km = 136775; // the rings' visible outer edge
inline constexpr double ReadoutRingRadius_km = 140390;
