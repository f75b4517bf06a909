#include "tools/accuracy/AccuracyScenes.h"

#include "astro/SaturnRings.h"
#include "measure/PreciseFocalLength.h"
#include "tools/accuracy/AccuracyFeatures.h"
#include "tools/accuracy/TimingScenes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>

namespace {

constexpr int CasesPerCategory = 12;
constexpr double DegreesToRadians = std::numbers::pi / 180.0;
// Saturn's globe flattening from astro/SaturnRings.h, to five decimals as the sets were drawn.
constexpr double SaturnFlattening = 0.09796;
constexpr double SaturnFlatteningRounding =
    1 - SaturnPolarRadius_km / SaturnEquatorialRadius_km - SaturnFlattening;
static_assert(SaturnFlatteningRounding < 5e-6 && SaturnFlatteningRounding > -5e-6);
constexpr double SaturnRingOuter = RenderedRingOuterRatio;
constexpr double SaturnRingInner = RenderedRingInnerRatio;
// The readout's ring diameter is that of its own ring radius, not the A ring's edge.
constexpr double ReadoutRingOverVisible = ReadoutRingRadius_km / ARingOuter_km;
constexpr double JupiterFlattening = 0.06488;

// The flaws of real nights, each in a share of the pictures of every category.
constexpr double TwilightSkyMax = 0.35;    // of the full scale, a daylight or twilight sky
constexpr double TwilightSpreadMax = 0.15; // of the full scale, across the frame
constexpr double TwilightExposure = 0.85;  // of the full scale, sky and disk centre together
constexpr double ClippedPeakMax = 3;       // exposed this many times over the full scale
constexpr double GlowShareMax = 0.15;      // of the light, scattered by haze
constexpr double DispersionMax_px = 1.2;   // blue and red each way
constexpr int JpegQualityLow = 75;         // of a camera's or a stacker's JPEG
constexpr int JpegQualityHigh = 95;
// The recorder's strengths come from the picture's own seed, so that the other pictures'
// draws stay as they were without these flaws.
constexpr unsigned RecorderSeedSalt = 0x9e3779b9;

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

// Which flaws a picture carries, by its index in the category, so that each set spreads them
// alike; their strengths drawn.
struct TFlawMix {
    bool Moffat = false, Twilight = false, Clipped = false, Haze = false, Sharpened = false,
         Dispersed = false, Bayer = false, Jpeg = false;
};

TFlawMix FlawsOf(int index, bool sun) {
    TFlawMix m;
    m.Moffat = index % 2 == 1;
    m.Clipped = !sun && index % 4 == 1;
    m.Haze = index % 4 == 3;
    m.Twilight = index % 3 == 0;
    m.Sharpened = !sun && index % 3 == 2;
    m.Dispersed = !sun && index % 4 == 0 && index % 3 != 0;         // colour pictures only
    m.Bayer = index % 3 != 0 && (index % 4 == 1 || index % 4 == 2); // half the colour ones
    m.Jpeg = index % 4 == 2;                                        // half the 8-bit ones
    return m;
}

void AddFlaws(TPicker& pick, TSynthScene& s, const TFlawMix& m) {
    if (m.Moffat) {
        s.MoffatBeta = pick.Uniform(2.5, 4.5);
    }
    if (m.Twilight) {
        s.SkyLevel = pick.Uniform(0.05, TwilightSkyMax);
        const double angle = pick.Uniform(0, 2 * std::numbers::pi);
        const double slope = pick.Uniform(0.3, 1) * TwilightSpreadMax / std::max(s.Width, s.Height);
        s.SkyGradientX = slope * std::cos(angle);
        s.SkyGradientY = slope * std::sin(angle);
        // Exposed for the planet: its centre short of the full scale over the bright sky.
        s.Peak = std::min(s.Peak, TwilightExposure - s.SkyLevel);
    }
    if (m.Clipped) {
        s.Peak = pick.Uniform(1.3, ClippedPeakMax);
    }
    if (m.Haze) {
        s.GlowShare = pick.Uniform(0.03, GlowShareMax);
        s.GlowSigma = pick.Uniform(0.1, 0.5) * s.EquatorialRadius;
    }
    if (m.Sharpened) {
        s.SharpenAmount = pick.Uniform(0.3, 1.0);
        s.SharpenSigma = pick.Uniform(1, 2) * std::max(s.BlurSigma, 1.0);
    }
    if (m.Dispersed) {
        s.DispersionShift_px = pick.Uniform(0.3, DispersionMax_px);
        s.DispersionAngle_deg = pick.Uniform(-180, 180);
    }
    s.Bayer = m.Bayer;
    if (m.Jpeg) {
        TPicker recorder(s.Seed ^ RecorderSeedSalt);
        s.JpegQuality = int(std::lround(recorder.Uniform(JpegQualityLow, JpegQualityHigh)));
    }
}

// The limb law of a body varies with wavelength, dust and phase: half the pictures take
// Minnaert's law with k drawn in [kLow, kHigh], the others the category's own law with its
// coefficient drawn in [low, high].
void DrawLimbLaw(TPicker& pick, TSynthScene& s, int index, double low, double high, double kLow,
                 double kHigh) {
    if (index % 2 == 0) {
        s.LimbCoefficient = pick.Uniform(low, high);
    } else {
        s.Law = TLimbLaw::Minnaert;
        s.LimbCoefficient = pick.Uniform(kLow, kHigh);
    }
}

TAccuracyCase Sun(TPicker& pick, int i) {
    const double radius = pick.Uniform(60, 420);
    TAccuracyCase c{"Sun", BaseScene(pick, i, radius, radius), {}, 0, false, 0};
    c.Scene.Law = TLimbLaw::Linear;
    c.Scene.LimbCoefficient = pick.Uniform(0.45, 0.85); // red to blue
    if (i % 4 == 3) {                                   // a disk cut by the frame's edge
        c.Scene.CenterX = radius * 0.8;
    }
    AddFlaws(pick, c.Scene, FlawsOf(i, true));
    c.Diameter_arcsec = pick.Uniform(1887, 1952);
    return c;
}

// A rocky or cloudy inner planet: lunar-Lambert L in [lambertLow, lambertHigh] or Minnaert.
struct TInnerPlanet {
    const char* Name;
    int Target;
    double LambertLow, LambertHigh, MinnaertLow, MinnaertHigh;
    double MaxPhase_deg;
    bool Bare;
};

TAccuracyCase InnerPlanet(TPicker& pick, int i, const TInnerPlanet& p) {
    const double radius = pick.Uniform(15, 90);
    TAccuracyCase c{p.Name, BaseScene(pick, i, radius, radius), {}, p.Target, false, 0};
    DrawLimbLaw(pick, c.Scene, i, p.LambertLow, p.LambertHigh, p.MinnaertLow, p.MinnaertHigh);
    c.Scene.PhaseAngle_deg = pick.Uniform(0, p.MaxPhase_deg);
    c.Model.PhaseAngle_deg = c.Scene.PhaseAngle_deg;
    c.Model.BareSurface = p.Bare;
    AddFlaws(pick, c.Scene, FlawsOf(i, false));
    c.Diameter_arcsec = pick.Uniform(4, 60);
    return c;
}

TAccuracyCase Jupiter(TPicker& pick, int i) {
    const double radius = pick.Uniform(15, 160);
    TAccuracyCase c{"Jupiter", BaseScene(pick, i, radius, radius * 1.3), {}, 4, false, 0};
    c.Scene.Law = TLimbLaw::Atmosphere;
    DrawLimbLaw(pick, c.Scene, i, 0.3, 0.7, 0.75, 1.05);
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
    c.Model.Banded = true;
    c.Model.PhaseAngle_deg = c.Scene.PhaseAngle_deg;
    AddFlaws(pick, c.Scene, FlawsOf(i, false));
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
    DrawLimbLaw(pick, c.Scene, i, 0.3, 0.7, 0.75, 1.05);
    c.Scene.Flattening = 1 - q;
    c.Scene.BandContrast = 0.08;
    c.Scene.Rings = true;
    c.Scene.RingTilt_deg = pick.Coin() ? tilt : -tilt;
    c.Scene.RingOuterRatio = SaturnRingOuter;
    c.Scene.RingShadows = i < CasesPerCategory / 2; // half the pictures, every opening
    c.Scene.PhaseAngle_deg = pick.Uniform(0, 6);
    c.Model.PhaseAngle_deg = c.Scene.PhaseAngle_deg;
    if (rings) {
        c.Model.Outline = TLimbOutline::Rings;
        c.Model.AxisRatio = sinB;
        c.Model.RingOuterRatio = SaturnRingOuter;
        c.Model.RingZones = SaturnRingZones();
    } else {
        c.Model.AxisRatio = q;
        c.Model.RingOuterRatio = SaturnRingOuter;
        c.Model.RingInnerRatio = SaturnRingInner;
        c.Model.RingAxisRatio = sinB;
        c.Model.RingZones = SaturnRingZones();
        c.Model.Banded = true;
    }
    AddFlaws(pick, c.Scene, FlawsOf(i, false));
    const double globe_arcsec = pick.Uniform(15, 20.5);
    c.Diameter_arcsec =
        rings ? globe_arcsec * SaturnRingOuter * ReadoutRingOverVisible : globe_arcsec;
    return c;
}

} // namespace

cv::Mat CasePicture(const TAccuracyCase& c) {
    return c.Picture ? c.Picture() : RenderSyntheticPlanet(c.Scene);
}

double CaseTruth_px(const TAccuracyCase& c) {
    return c.Picture ? c.Truth_px : TrueDiameter(c.Scene, c.Rings);
}

std::vector<TAccuracyCase> AccuracyCases(unsigned seed) {
    std::vector<TAccuracyCase> cases;
    TPicker pick(seed);
    const auto add = [&cases](TAccuracyCase c, TFeatureBody body, int i) {
        AddSurfaceFeatures(c.Scene, body, i);
        cases.push_back(std::move(c));
    };
    for (int i = 0; i < CasesPerCategory; ++i) {
        add(Sun(pick, i), TFeatureBody::Sun, i);
    }
    for (int i = 0; i < CasesPerCategory; ++i) {
        add(InnerPlanet(pick, i, {"Mercury", 1, 0.6, 1.0, 0.5, 1.0, 135, true}),
            TFeatureBody::Mercury, i);
    }
    for (int i = 0; i < CasesPerCategory; ++i) {
        add(InnerPlanet(pick, i, {"Venus", 2, 0.5, 0.9, 0.55, 0.9, 150, false}),
            TFeatureBody::Venus, i);
    }
    for (int i = 0; i < CasesPerCategory; ++i) {
        add(InnerPlanet(pick, i, {"Mars", 3, 0.5, 0.95, 0.5, 1.0, 47, true}), TFeatureBody::Mars,
            i);
    }
    for (int i = 0; i < CasesPerCategory; ++i) {
        add(Jupiter(pick, i), TFeatureBody::Jupiter, i);
    }
    for (int i = 0; i < CasesPerCategory; ++i) {
        add(Saturn(pick, i, false), TFeatureBody::Saturn, i);
    }
    for (int i = 0; i < CasesPerCategory; ++i) {
        add(Saturn(pick, i, true), TFeatureBody::Saturn, i);
    }
    return cases;
}
