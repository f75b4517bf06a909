#pragma once

#include "tools/synth/SyntheticPlanet.h"

// The rendered Jupiter the whole-process figures and the window's fitted opening measure: its
// flattening and limb darkening as the accuracy command's renders draw them, seeing of 2 px,
// its centre off the pixel grid.
inline TSynthScene BenchJupiter(int width, int height, double radius_px, int depth, int channels) {
    constexpr double Flattening = 0.0649;
    constexpr double LimbDarkening = 0.5;
    constexpr double CentreOffset_px = 10.4;
    TSynthScene scene;
    scene.Width = width;
    scene.Height = height;
    scene.CenterX = width / 2.0 + CentreOffset_px;
    scene.CenterY = height / 2.0 - CentreOffset_px / 2;
    scene.EquatorialRadius = radius_px;
    scene.Flattening = Flattening;
    scene.Law = TLimbLaw::Atmosphere;
    scene.LimbCoefficient = LimbDarkening;
    scene.Depth = depth;
    scene.Channels = channels;
    scene.BlurSigma = 2;
    return scene;
}
