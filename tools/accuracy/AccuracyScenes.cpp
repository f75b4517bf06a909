#include "tools/accuracy/AccuracyScenes.h"

#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr int CasesPerCategory = 12;
constexpr double DegreesToRadians = std::numbers::pi / 180.0;
// Saturn: globe flattening (60268 - 54364) / 60268; ring edges in globe radii: the A ring's
// outer edge 136 775 km, the C ring's inner edge 74 658 km.
constexpr double SaturnFlattening = 0.09796;
constexpr double SaturnRingOuter = 2.2694;
constexpr double SaturnRingInner = 1.2388;
// The readout's ring diameter uses 140 390 km for the ring's outer radius.
constexpr double ReadoutRingOverVisible = 140390.0 / 136775.0;
constexpr double JupiterFlattening = 0.06488;

class TPicker {
public:
    explicit TPicker(unsigned seed) : FEngine(seed) {}
    double Uniform(double lo, double hi) { return lo + (hi - lo) * (FEngine() / 4294967296.0); }
    bool Coin() { return FEngine() % 2 == 0; }
    unsigned Seed() { return FEngine(); }

private:
    std::mt19937 FEngine;
};

// Size, blur, light, noise, depth and frame common to every category.
TSynthScene BaseScene(TPicker& pick, int index, double radius, double reach) {
    TSynthScene s;
    s.EquatorialRadius = radius;
    s.Width = int(2 * reach + 40 + pick.Uniform(0, 60));
    s.Height = int(2 * reach + 40 + pick.Uniform(0, 60));
    s.CenterX = s.Width / 2.0 + pick.Uniform(-15, 15);
    s.CenterY = s.Height / 2.0 + pick.Uniform(-15, 15);
    s.BlurSigma = 0.5 + 2.5 * index / (CasesPerCategory - 1);
    s.Depth = index % 2 == 0 ? 8 : 16;
    s.Channels = index % 3 == 0 ? 1 : 3;
    s.Peak = s.Depth == 8 ? pick.Uniform(0.55, 0.85) : pick.Uniform(0.2, 0.8);
    s.SkyLevel = pick.Uniform(0.005, 0.06);
    s.SkyGradientX = pick.Uniform(-3e-5, 3e-5);
    s.SkyGradientY = pick.Uniform(-3e-5, 3e-5);
    s.ReadNoise = pick.Uniform(0.001, 0.008);
    s.ShotNoise = pick.Uniform(0.002, 0.01);
    s.EquatorAngle_deg = pick.Uniform(-90, 90);
    s.SunDirection_deg = pick.Uniform(-180, 180);
    s.Seed = pick.Seed();
    return s;
}

TAccuracyCase Sun(TPicker& pick, int i) {
    const double radius = pick.Uniform(60, 420);
    TAccuracyCase c{"Sun", BaseScene(pick, i, radius, radius), {}, 0, false, 0};
    c.Scene.Law = TLimbLaw::Linear;
    c.Scene.LimbCoefficient = 0.6;
    if (i % 4 == 3) { // a disk cut by the frame's edge
        c.Scene.CenterX = radius * 0.8;
    }
    c.Diameter_arcsec = pick.Uniform(1887, 1952);
    return c;
}

TAccuracyCase InnerPlanet(TPicker& pick, int i, const char* name, int target, double lambert,
                          double maxPhase, bool bare) {
    const double radius = pick.Uniform(15, 90);
    TAccuracyCase c{name, BaseScene(pick, i, radius, radius), {}, target, false, 0};
    c.Scene.LimbCoefficient = lambert;
    c.Scene.PhaseAngle_deg = pick.Uniform(0, maxPhase);
    c.Model.PhaseAngle_deg = c.Scene.PhaseAngle_deg;
    c.Model.BareSurface = bare;
    c.Diameter_arcsec = pick.Uniform(4, 60);
    return c;
}

TAccuracyCase Jupiter(TPicker& pick, int i) {
    const double radius = pick.Uniform(15, 160);
    TAccuracyCase c{"Jupiter", BaseScene(pick, i, radius, radius * 1.3), {}, 4, false, 0};
    c.Scene.Law = TLimbLaw::Atmosphere;
    c.Scene.LimbCoefficient = 0.5;
    c.Scene.Flattening = JupiterFlattening;
    c.Scene.BandContrast = 0.15;
    c.Scene.PhaseAngle_deg = pick.Uniform(0, 11.5);
    // Jupiter's equator lies within 3 degrees of its orbit: the Sun is off either end of it.
    c.Scene.SunDirection_deg =
        c.Scene.EquatorAngle_deg + (pick.Coin() ? 0 : 180) + pick.Uniform(-3, 3);
    if (i % 2 == 1) {
        const double angle = pick.Uniform(0, 2 * std::numbers::pi);
        const double distance = radius * pick.Uniform(1.1, 1.25);
        c.Scene.Moons.push_back({c.Scene.CenterX + distance * std::cos(angle),
                                 c.Scene.CenterY + distance * std::sin(angle),
                                 std::max(1.5, radius * 0.04), c.Scene.Peak * 0.8});
    }
    c.Model.AxisRatio = 1 - JupiterFlattening;
    c.Model.PhaseAngle_deg = c.Scene.PhaseAngle_deg;
    c.Diameter_arcsec = pick.Uniform(30, 50);
    return c;
}

TAccuracyCase Saturn(TPicker& pick, int i, bool rings) {
    const double tilt = 2 + 25 * (i % 4) / 3.0;
    const double radius = rings ? pick.Uniform(15, 90) / SaturnRingOuter : pick.Uniform(15, 90);
    TAccuracyCase c{rings ? "Saturn rings" : "Saturn globe",
                    BaseScene(pick, i, radius, radius * SaturnRingOuter),
                    {},
                    rings ? 6 : 5,
                    rings,
                    0};
    const double sinB = std::sin(tilt * DegreesToRadians);
    const double q = std::hypot((1 - SaturnFlattening) * std::cos(tilt * DegreesToRadians), sinB);
    c.Scene.Law = TLimbLaw::Atmosphere;
    c.Scene.LimbCoefficient = 0.5;
    c.Scene.Flattening = 1 - q;
    c.Scene.BandContrast = 0.08;
    c.Scene.Rings = true;
    c.Scene.RingTilt_deg = pick.Coin() ? tilt : -tilt;
    c.Scene.RingOuterRatio = SaturnRingOuter;
    c.Scene.PhaseAngle_deg = pick.Uniform(0, 6);
    c.Model.PhaseAngle_deg = c.Scene.PhaseAngle_deg;
    if (rings) {
        c.Model.Outline = TLimbOutline::Rings;
        c.Model.AxisRatio = sinB;
        c.Model.RingOuterRatio = SaturnRingOuter;
    } else {
        c.Model.AxisRatio = q;
        c.Model.RingOuterRatio = SaturnRingOuter;
        c.Model.RingInnerRatio = SaturnRingInner;
        c.Model.RingAxisRatio = sinB;
    }
    const double globe_arcsec = pick.Uniform(15, 20.5);
    c.Diameter_arcsec =
        rings ? globe_arcsec * SaturnRingOuter * ReadoutRingOverVisible : globe_arcsec;
    return c;
}

} // namespace

std::vector<TAccuracyCase> AccuracyCases(unsigned seed) {
    std::vector<TAccuracyCase> cases;
    TPicker pick(seed);
    for (int i = 0; i < CasesPerCategory; ++i) {
        cases.push_back(Sun(pick, i));
    }
    for (int i = 0; i < CasesPerCategory; ++i) {
        cases.push_back(InnerPlanet(pick, i, "Mercury", 1, 0.9, 135, true));
    }
    for (int i = 0; i < CasesPerCategory; ++i) {
        cases.push_back(InnerPlanet(pick, i, "Venus", 2, 0.7, 150, false));
    }
    for (int i = 0; i < CasesPerCategory; ++i) {
        cases.push_back(InnerPlanet(pick, i, "Mars", 3, 0.6, 47, true));
    }
    for (int i = 0; i < CasesPerCategory; ++i) {
        cases.push_back(Jupiter(pick, i));
    }
    for (int i = 0; i < CasesPerCategory; ++i) {
        cases.push_back(Saturn(pick, i, false));
    }
    for (int i = 0; i < CasesPerCategory; ++i) {
        cases.push_back(Saturn(pick, i, true));
    }
    return cases;
}
