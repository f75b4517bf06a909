#include "tools/accuracy/TimingScenes.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double JupiterFlattening = 0.0649;
constexpr double RingOuterRatio = 2.2694; // the A ring's outer edge over the equatorial radius
constexpr double RingInnerRatio = 1.2388; // the C ring's inner edge
constexpr double RingTilt_deg = 20;
constexpr double SaturnPolarRatio = 0.902;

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
    saturn.EquatorialRadius = 500 / RingOuterRatio;
    saturn.Flattening = 1 - std::hypot(SaturnPolarRatio * std::cos(tilt), std::sin(tilt));
    saturn.Rings = true;
    saturn.RingTilt_deg = RingTilt_deg;
    saturn.EquatorAngle_deg = 15;
    TLimbModel rings;
    rings.Outline = TLimbOutline::Rings;
    rings.AxisRatio = std::sin(tilt);
    rings.RingOuterRatio = RingOuterRatio;
    TLimbModel globe;
    globe.AxisRatio = 1 - saturn.Flattening;
    globe.RingOuterRatio = RingOuterRatio;
    globe.RingInnerRatio = RingInnerRatio;
    globe.RingAxisRatio = rings.AxisRatio;
    return {{"Sun, 3600 px", Sun(), TLimbModel{}},
            {"Mars at phase 40, 3600 px", mars, bare},
            {"Jupiter, 300 px", Jupiter(), flattened},
            {"Saturn's rings, 1000 px", saturn, rings},
            {"Saturn's globe among its rings, 440 px", saturn, globe}};
}
