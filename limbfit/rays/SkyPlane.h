#pragma once

#include <opencv2/core/mat.hpp>

// The sky behind a body as a plane across the frame: a twilight or daylight sky, or the glow
// of a town, brightens towards one side.
struct TSkyPlane {
    double Level = 0;  // at pixel (0, 0), in the picture's own units
    double SlopeX = 0; // per pixel
    double SlopeY = 0;
    double At(double x, double y) const { return Level + SlopeX * x + SlopeY * y; }
};

// Fits the sky plane of a one-channel float picture away from anything brighter than it.
//
// Given: `grey`, CV_32F, at least one pixel.
// Returned: the plane through the dark end (10th percentile) of each tile of a grid about 16
//   tiles a side, tiles lying above the plane by more than three times the tiles' robust
//   scatter left out in turn, so a disk filling most of the frame leaves the plane to the
//   sky in the corners; a flat plane at the darkest tiles' level when too few tiles remain.
TSkyPlane FitSkyPlane(const cv::Mat& grey);
