#pragma once

#include <vector>

// Saturn's main rings as a table of zones, each with its normal optical depth and its
// particles' brightness, and the light a many-particle-thick layer of them sends back.

struct TRingZone {
    double Inner_km = 0;
    double Outer_km = 0;
    double OpticalDepth = 0;       // normal
    double ParticleBrightness = 0; // single-scattering albedo times phase function, near opposition
};

// The zones from the C ring's inner edge to the A ring's outer edge, gaps included, in order.
const std::vector<TRingZone>& RingZones();

inline constexpr double SaturnEquatorialRadius_km = 60268; // 1-bar, IAU WGCCRE 2015
inline constexpr double SaturnPolarRadius_km = 54364;
inline constexpr double JupiterEquatorialRadius_km = 71492;
inline constexpr double JupiterPolarRadius_km = 66854;

double RingOuterEdge_km();

// The zone at a ring-plane radius, or none outside the rings and in their gaps' empty space.
const TRingZone* RingZoneAt(double radius_km);

// Every zone edge, once, for the sampler to refine pixels that straddle one.
std::vector<double> RingEdges_km();

// I/F of the rings at opacity tau seen at elevation cosine mu (the sine of the observer's
// elevation over the ring plane) and lit at mu0, from the lit face when `sameSide`, in the
// classical single-scattering approximation of a thick layer (Chandrasekhar 1960; as in
// Cuzzi et al. 1984, "Saturn's rings: properties and processes", in Planetary Rings).
double RingRadiance(const TRingZone& zone, double mu, double mu0, bool sameSide);
