#pragma once

#include "limbfit/LimbModel.h"
#include "tools/synth/SyntheticPlanet.h"

#include <string>
#include <vector>

// Saturn as the rendered sets draw it: astro/SaturnRings.h's ratios to the equatorial radius,
// rounded to four decimals as the sets were first drawn (TimingScenes.cpp checks the rounding).
inline constexpr double RenderedRingOuterRatio = 2.2694; // the A ring's outer edge
inline constexpr double RenderedRingInnerRatio = 1.2388; // the C ring's inner edge

// A 24-megapixel picture the limb fit is timed on, and what the fit is told about the body.
struct TTimingCase {
    std::string Name;
    TSynthScene Scene;
    TLimbModel Model;
};

// All 6000 x 4000 16-bit colour: a Sun and a Mars in phase filling the frame, a small
// Jupiter, Saturn's rings 1000 px across and its globe among them. The accuracy command's
// timing and the benchmark fit the same pictures.
std::vector<TTimingCase> TimingCases();
