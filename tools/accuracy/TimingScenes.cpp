#include "tools/accuracy/TimingScenes.h"

#include "astro/SaturnRings.h"
#include "measure/PreciseFocalLength.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double JupiterFlattening = 0.0649;
constexpr double RingTilt_deg = 20;
constexpr double SaturnPolarRatio = 0.902; // astro/SaturnRings.h's to three decimals

// Whether `rounded` is `value` rounded to the unit whose half is `half`.
constexpr bool RoundsTo(double value, double rounded, double half) {
    return value - rounded < half && rounded - value <= half;
}
static_assert(RoundsTo(ARingOuter_km / SaturnEquatorialRadius_km, RenderedRingOuterRatio, 5e-5));
static_assert(RoundsTo(CRingInner_km / SaturnEquatorialRadius_km, RenderedRingInnerRatio, 5e-5));
static_assert(RoundsTo(SaturnPolarRadius_km / SaturnEquatorialRadius_km, SaturnPolarRatio, 5e-4));

TSynthScene Sun() {
    TSynthScene sun;
    sun.Width = 6000;
    sun.Height = 4000;
    sun.CenterX = 3010.4;
    sun.CenterY = 1995.7;
    sun.EquatorialRadius = 1800;
    sun.Law = TLimbLaw::Linear;
    sun.Depth = 16;
    sun.Channels = 3;
    sun.BlurSigma = 2;
    return sun;
}

TSynthScene Jupiter() {
    TSynthScene jupiter = Sun();
    jupiter.EquatorialRadius = 150;
    jupiter.Law = TLimbLaw::Atmosphere;
    jupiter.LimbCoefficient = 0.5;
    jupiter.Flattening = JupiterFlattening;
    return jupiter;
}

} // namespace

std::vector<TTimingCase> TimingCases() {
    TLimbModel flattened;
    flattened.AxisRatio = 1 - JupiterFlattening;
    // A bare surface in phase takes the slowest limb model, shaped along every profile.
    TSynthScene mars = Sun();
    mars.Law = TLimbLaw::LunarLambert;
    mars.PhaseAngle_deg = 40;
    mars.Peak = 0.5; // its rim short of the full scale: clipped, it gives no result
    TLimbModel bare;
    bare.BareSurface = true;
    bare.PhaseAngle_deg = mars.PhaseAngle_deg;
    // Saturn's rings 1000 px across, open 20 degrees: the ring-plane fits on a reduced copy.
    const double tilt = RingTilt_deg * std::numbers::pi / 180;
    TSynthScene saturn = Jupiter();
    saturn.EquatorialRadius = 500 / RenderedRingOuterRatio;
    saturn.Flattening = 1 - std::hypot(SaturnPolarRatio * std::cos(tilt), std::sin(tilt));
    saturn.Rings = true;
    saturn.RingTilt_deg = RingTilt_deg;
    saturn.EquatorAngle_deg = 15;
    TLimbModel rings;
    rings.Outline = TLimbOutline::Rings;
    rings.AxisRatio = std::sin(tilt);
    rings.RingOuterRatio = RenderedRingOuterRatio;
    rings.RingZones = SaturnRingZones();
    TLimbModel globe;
    globe.AxisRatio = 1 - saturn.Flattening;
    globe.RingOuterRatio = RenderedRingOuterRatio;
    globe.RingInnerRatio = RenderedRingInnerRatio;
    globe.RingZones = SaturnRingZones();
    globe.RingAxisRatio = rings.AxisRatio;
    return {{"Sun, 3600 px", Sun(), TLimbModel{}},
            {"Mars at phase 40, 3600 px", mars, bare},
            {"Jupiter, 300 px", Jupiter(), flattened},
            {"Saturn's rings, 1000 px", saturn, rings},
            {"Saturn's globe among its rings, 440 px", saturn, globe}};
}
