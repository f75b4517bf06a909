#pragma once

#include "tools/synth/SyntheticPlanet.h"

// A disk in a frame with room for its blur and a margin, its centre off the pixel grid by a
// fraction in each direction so that no fit can lean on the grid's symmetry.
inline TSynthScene OffGridDiskScene(double radius_px, double blur_px, int depth, int channels) {
    TSynthScene s;
    s.Width = int(2.6 * radius_px + 46);
    s.Height = int(2.6 * radius_px + 40);
    s.CenterX = s.Width / 2.0 + 0.29;
    s.CenterY = s.Height / 2.0 - 0.41;
    s.EquatorialRadius = radius_px;
    s.BlurSigma = blur_px;
    s.Depth = depth;
    s.Channels = channels;
    return s;
}
