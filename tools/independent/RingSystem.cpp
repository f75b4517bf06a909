#include "tools/independent/RingSystem.h"

#include <algorithm>
#include <cmath>

namespace {

// Edges from the USGS ring and gap nomenclature (2009) and the PDS Ring-Moon Systems Node's
// table of Saturn's rings (Cassini occultations); optical depths from the Node's table, the
// A ring's falling outwards as in Colwell et al. 2009 ("The structure of Saturn's rings", in
// Saturn from Cassini-Huygens, ch. 13), rounded. Particle brightness chosen so that at a 20
// degree opening the B ring, the inner and outer A ring, the Cassini division and the C ring
// come out near the HST radial scans' I/F ratios (Cuzzi, French & Dones 2002, Icarus 158, 199),
// about 1 : 0.8 : 0.6 : 0.2 : 0.2.
const std::vector<TRingZone> Zones = {
    {74491, 87343, 0.10, 1.9},   // C ring
    {87343, 87610, 0.00, 0.0},   // Maxwell gap
    {87610, 91975, 0.12, 1.9},   // outer C ring
    {91975, 99000, 1.3, 3.3},    // B1
    {99000, 104000, 2.5, 3.6},   // B2
    {104000, 110000, 3.6, 3.6},  // B3
    {110000, 116500, 2.5, 3.6},  // B4
    {116500, 117570, 1.5, 3.4},  // B5, the B ring's outer edge
    {117570, 117900, 0.00, 0.0}, // Huygens gap
    {117900, 120900, 0.10, 2.2}, // Cassini division
    {120900, 122050, 0.35, 2.2}, // its outer ramp
    {122050, 127000, 1.0, 2.9},  // inner A ring
    {127000, 133423, 0.7, 2.7},  // middle A ring
    {133423, 133745, 0.00, 0.0}, // Encke gap, 133 590 km across 325 km
    {133745, 136485, 0.5, 2.2},  // outer A ring, darker
    {136485, 136522, 0.00, 0.0}, // Keeler gap
    {136522, 136770, 0.3, 2.0},  // beyond the Keeler gap to the A ring's outer edge
};

} // namespace

const std::vector<TRingZone>& RingZones() {
    return Zones;
}

double RingOuterEdge_km() {
    return Zones.back().Outer_km;
}

const TRingZone* RingZoneAt(double radius_km) {
    if (radius_km < Zones.front().Inner_km || radius_km >= Zones.back().Outer_km) {
        return nullptr;
    }
    const auto zone = std::upper_bound(Zones.begin(), Zones.end(), radius_km,
                                       [](double r, const TRingZone& z) { return r < z.Outer_km; });
    return zone->OpticalDepth > 0 ? &*zone : nullptr;
}

std::vector<double> RingEdges_km() {
    std::vector<double> edges{Zones.front().Inner_km};
    for (const TRingZone& z : Zones) {
        edges.push_back(z.Outer_km);
    }
    return edges;
}

double RingRadiance(const TRingZone& zone, double mu, double mu0, bool sameSide) {
    if (mu <= 0 || mu0 <= 0) {
        return 0;
    }
    const double tau = zone.OpticalDepth;
    const double scale = zone.ParticleBrightness / 4 * mu0;
    if (sameSide) {
        return scale / (mu + mu0) * (1 - std::exp(-tau * (1 / mu + 1 / mu0)));
    }
    // Light through the layer to its unlit face; the limit where both angles meet.
    if (std::abs(mu - mu0) < 1e-9) {
        return scale * tau / (mu * mu) * std::exp(-tau / mu);
    }
    return scale / (mu - mu0) * (std::exp(-tau / mu) - std::exp(-tau / mu0));
}
