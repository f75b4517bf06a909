#include "tools/accuracy/AccuracyFeatures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180.0;
constexpr unsigned FeatureSeedSalt = 0x5f3759df;
constexpr double LimbLongitudeLow_deg = 72;  // a spot this far from the central meridian ...
constexpr double LimbLongitudeHigh_deg = 95; // ... to just past it reaches the limb
constexpr double TransitMinRadius_px = 0.75; // smaller moons slip between the render's samples
constexpr double ShadowLimbRho = 0.9;        // a shadow from here out touches the limb's profiles

// Jupiter's Galilean moons: orbit and radius in Jupiter's equatorial radii (71 492 km), and
// their light over the cloud tops behind them (Io and Europa brighter, Ganymede a little and
// Callisto clearly darker).
struct TGalilean {
    double Orbit, Radius, BrightnessLow, BrightnessHigh;
};
constexpr TGalilean Galileans[] = {{5.90, 0.0255, 1.05, 1.3},
                                   {9.39, 0.0219, 1.1, 1.35},
                                   {14.97, 0.0368, 0.75, 1.0},
                                   {26.34, 0.0337, 0.4, 0.6}};
// The Great Red Spot: 16 000 x 12 000 km at 22 degrees south.
constexpr double RedSpotLatitude_deg = -22;
constexpr double RedSpotHalfWidth_deg = 6.4;
constexpr double RedSpotHalfHeight_deg = 4.8;

class TFeaturePicker {
public:
    TFeaturePicker(unsigned pictureSeed, TFeatureBody body, int index) {
        std::seed_seq seeds{pictureSeed, FeatureSeedSalt, unsigned(body), unsigned(index)};
        FEngine.seed(seeds);
    }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * (FEngine() / 4294967296.0); }
    int Count(int lo, int hi) { return lo + int(FEngine() % unsigned(hi - lo + 1)); }
    double Sign() { return FEngine() % 2 == 0 ? 1 : -1; }

private:
    std::mt19937 FEngine;
};

// Which features a picture carries, by its index in the category.
bool HasSpots(int index) {
    return index % 3 != 1;
}
bool SpotsReachLimb(int index) {
    return (index / 3) % 2 == 1;
}
bool HasTransit(int index) {
    return index % 3 == 1 || index % 4 == 0;
}
bool ShadowAtLimb(int index) {
    return index % 2 == 1;
}
bool SecondTransit(int index) {
    return index % 4 == 0;
}

double SpotLongitude(TFeaturePicker& pick, bool atLimb) {
    return atLimb ? pick.Sign() * pick.Uniform(LimbLongitudeLow_deg, LimbLongitudeHigh_deg)
                  : pick.Uniform(-80, 80);
}

// A sunspot: a dark umbra within a paler penumbra; faculae, bright towards the limb.
void AddSunspots(TFeaturePicker& pick, TSynthFeatures& f, bool atLimb) {
    const int groups = pick.Count(1, 4);
    for (int g = 0; g < groups; ++g) {
        const double lon = SpotLongitude(pick, atLimb && g == 0);
        const double lat = pick.Sign() * pick.Uniform(5, 35);
        const double size = pick.Uniform(0.8, 3);
        f.Spots.push_back(
            {lon, lat, size, size * pick.Uniform(0.7, 1), pick.Uniform(-0.45, -0.25)});
        f.Spots.push_back({lon, lat, 0.4 * size, 0.4 * size, pick.Uniform(-0.7, -0.5)});
        const double facula = pick.Uniform(3, 8);
        f.Spots.push_back(
            {lon + pick.Uniform(-3, 3), lat, facula, 0.6 * facula, pick.Uniform(0.05, 0.15)});
    }
}

// Mercury: bright rayed craters and dark plains.
void AddMercurySpots(TFeaturePicker& pick, TSynthFeatures& f, bool atLimb) {
    const int spots = pick.Count(2, 5);
    for (int i = 0; i < spots; ++i) {
        const bool bright = i % 2 == 0;
        const double size = pick.Uniform(5, 20);
        f.Spots.push_back({SpotLongitude(pick, atLimb && i == 0), pick.Uniform(-60, 60), size,
                           size * pick.Uniform(0.6, 1),
                           bright ? pick.Uniform(0.1, 0.3) : pick.Uniform(-0.2, -0.1)});
    }
}

// Venus: broad, faint cloud markings.
void AddVenusClouds(TFeaturePicker& pick, TSynthFeatures& f, bool atLimb) {
    const int clouds = pick.Count(1, 3);
    for (int i = 0; i < clouds; ++i) {
        const double size = pick.Uniform(20, 50);
        f.Spots.push_back({SpotLongitude(pick, atLimb && i == 0), pick.Uniform(-50, 50), size,
                           size * pick.Uniform(0.4, 0.8), pick.Sign() * pick.Uniform(0.02, 0.08)});
    }
}

// Mars: dark maria (Syrtis Major's kind) 20-40 % darker in red light, a bright polar cap.
void AddMarsFeatures(TFeaturePicker& pick, TSynthFeatures& f, bool atLimb) {
    f.PoleTilt_deg = pick.Uniform(-25, 25);
    const int maria = pick.Count(2, 4);
    for (int i = 0; i < maria; ++i) {
        f.Spots.push_back({SpotLongitude(pick, atLimb && i == 0), pick.Uniform(-40, 20),
                           pick.Uniform(10, 30), pick.Uniform(8, 20), pick.Uniform(-0.4, -0.2)});
    }
    // The cap on the pole tilted towards the observer, or the far one reaching the limb.
    const double pole = atLimb ? (f.PoleTilt_deg > 0 ? -90 : 90) : (f.PoleTilt_deg > 0 ? 90 : -90);
    const double cap = pick.Uniform(10, 25);
    f.Spots.push_back({0, pole, cap, cap, pick.Uniform(0.3, 0.6)});
}

// Jupiter: the Great Red Spot, white ovals in the south, dark barges in the north.
void AddJupiterSpots(TFeaturePicker& pick, TSynthFeatures& f, bool atLimb) {
    f.PoleTilt_deg = pick.Uniform(-3.5, 3.5);
    f.Spots.push_back({SpotLongitude(pick, atLimb), RedSpotLatitude_deg, RedSpotHalfWidth_deg,
                       RedSpotHalfHeight_deg, pick.Uniform(-0.3, -0.1)});
    const int ovals = pick.Count(1, 3);
    for (int i = 0; i < ovals; ++i) {
        const double size = pick.Uniform(1.5, 3);
        f.Spots.push_back({pick.Uniform(-85, 85), pick.Uniform(-42, -30), size, 0.7 * size,
                           pick.Uniform(0.1, 0.25)});
    }
    const int barges = pick.Count(0, 2);
    for (int i = 0; i < barges; ++i) {
        f.Spots.push_back({pick.Uniform(-85, 85), pick.Uniform(14, 20), pick.Uniform(2, 4),
                           pick.Uniform(1, 2), pick.Uniform(-0.25, -0.1)});
    }
}

// Saturn: a faint white storm or two.
void AddSaturnStorms(TFeaturePicker& pick, TSynthFeatures& f, bool atLimb, double tilt_deg) {
    f.PoleTilt_deg = tilt_deg;
    const int storms = pick.Count(1, 2);
    for (int i = 0; i < storms; ++i) {
        const double size = pick.Uniform(3, 8);
        f.Spots.push_back({SpotLongitude(pick, atLimb && i == 0),
                           pick.Sign() * pick.Uniform(20, 60), size, 0.6 * size,
                           pick.Uniform(0.05, 0.15)});
    }
}

// A moon's shadow placed on the disk (near the equator, as the moons orbit there), the moon
// itself towards the Sun from it at its orbit's distance in front of the globe.
TSynthTransit Transit(TFeaturePicker& pick, const TSynthScene& s, const TGalilean& moon,
                      bool atLimb) {
    const double v = pick.Uniform(-0.35, 0.35);
    const double rho =
        atLimb ? pick.Uniform(ShadowLimbRho, 1.0) : std::sqrt(pick.Uniform(0.15, 0.8));
    const double u = pick.Sign() * std::sqrt(std::max(0.0, rho * rho - v * v));
    const double w = std::sqrt(std::max(0.0, 1 - u * u - v * v));
    const double sunAngle = (s.SunDirection_deg - s.EquatorAngle_deg) * DegreesToRadians;
    const double phase = s.PhaseAngle_deg * DegreesToRadians;
    const double toMoon = (moon.Orbit - w) / std::cos(phase);
    TSynthTransit t;
    t.U = u + toMoon * std::sin(phase) * std::cos(sunAngle);
    t.V = v + toMoon * std::sin(phase) * std::sin(sunAngle);
    t.Distance = moon.Orbit;
    t.Radius = std::max(moon.Radius, TransitMinRadius_px / s.EquatorialRadius);
    t.Brightness = pick.Uniform(moon.BrightnessLow, moon.BrightnessHigh);
    return t;
}

} // namespace

void AddSurfaceFeatures(TSynthScene& s, TFeatureBody body, int index) {
    TFeaturePicker pick(s.Seed, body, index);
    TSynthFeatures& f = s.Features;
    const bool atLimb = SpotsReachLimb(index);
    if (HasSpots(index)) {
        switch (body) {
        case TFeatureBody::Sun:
            AddSunspots(pick, f, atLimb);
            break;
        case TFeatureBody::Mercury:
            AddMercurySpots(pick, f, atLimb);
            break;
        case TFeatureBody::Venus:
            AddVenusClouds(pick, f, atLimb);
            break;
        case TFeatureBody::Mars:
            AddMarsFeatures(pick, f, atLimb);
            break;
        case TFeatureBody::Jupiter:
            AddJupiterSpots(pick, f, atLimb);
            break;
        case TFeatureBody::Saturn:
            AddSaturnStorms(pick, f, atLimb, s.RingTilt_deg);
            break;
        }
    }
    if (body == TFeatureBody::Jupiter && HasTransit(index)) {
        const int first = pick.Count(0, 3);
        f.Transits.push_back(Transit(pick, s, Galileans[first], ShadowAtLimb(index)));
        if (SecondTransit(index)) {
            const int second = (first + pick.Count(1, 3)) % 4;
            f.Transits.push_back(Transit(pick, s, Galileans[second], false));
        }
    }
}
