#pragma once

#include <algorithm>
#include <cmath>

// The shares of the diameter's standard error beyond the scatter, each named once for every
// path of the fit (lengths of the semi-major axis, pixels).

// A floor for the pixel grid, below which no limb is placed; set on the first rendered set
// (orvalis-accuracy's default), where the Sun's sharp pictures err by up to 0.01 %.
inline constexpr double FloorError_px = 0.01;
// Of the blur sigma: a blur only near a Gaussian, a bright rim or bands at the limb move its
// edge by a fraction of sigma; calibrated on the default rendered set, the rings' taken alike.
inline constexpr double BlurShare = 0.04;
// Of the blur sigma on Saturn's globe: the blur's share and the freedom of its light law,
// a + b mu, which only nears the real one.
inline constexpr double GlobeBlurShare = 0.06;
// Of the blur correction: the limb model is only near the real limb's shape; calibrated on
// the default rendered set.
inline constexpr double CorrectionShare = 0.2;
// Times the standard error of the mean profile's limb from its misfit: calibrated on renders
// with the flaws of real nights so that the truth lies within 3 sigmas in at least 97 %.
inline constexpr double MeanMisfitFactor = 5;
// Of the shift between two limb laws that fit alike: the limb lies anywhere between them.
inline constexpr double LawDoubtShare = 0.5;
// A clipped limb: twice its mean profile's standard error (covariance and limb law), and a
// share of the blur (a sharpened rim or a demosaiced edge the model misses); calibrated on the
// default and seeded sets so that their clipped pictures lie within 3 sigmas.
inline constexpr double ClippedErrorFactor = 2;
inline constexpr double ClippedBlurShare = 0.45;
// Of the blur sigma, calibrated on the default and seeded sets so that the truth lies within
// 3 standard errors in nearly all: edge-on rings err by up to a third of it at their tips, an
// A ring clipped in part by up to a fifth.
inline constexpr double ThinRingsShare = 0.3;
inline constexpr double ClippedRingsShare = 0.2;
// Of the A ring's pixels in the fit clipped, from which its clipped share applies: a few
// clipped pixels leave its level to the rest.
inline constexpr double ClippedRingsFrom = 0.1;
// The spread light's shape is itself a guess: half of what it moves the edge is a doubt.
inline constexpr double SpreadDoubtShare = 0.5;

// The floor's own term beside a blur share of `blurShare_px`, which adds to it linearly: what
// the floor adds to the square of their sum (semi-major pixels).
inline double FloorTerm_px(double blurShare_px) {
    const double sum = FloorError_px + blurShare_px;
    return std::sqrt(std::max(0.0, sum * sum - blurShare_px * blurShare_px));
}
