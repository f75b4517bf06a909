#pragma once

#include "limbfit/rays/SkyPlane.h"

#include <opencv2/core/mat.hpp>

#include <optional>

// A coarse outline of the brightest body in a picture, to start the limb fit from: the
// largest region above a threshold a quarter of the way from the sky (2nd percentile) to the
// highlights (99.8th percentile), found on a copy reduced to at most 1000 pixels a side with
// the sky's plane (limbfit/rays/SkyPlane.h) taken off, so a sky brightening across the frame does
// not join the body.
struct TLimbSeed {
    double CenterX = 0; // of the smallest circle around the region, pixels
    double CenterY = 0;
    double Radius = 0;     // that circle's radius, pixels
    double Angle_rad = 0;  // the region's long axis, from x clockwise on the screen
    double Elongation = 1; // long over short side of its minimum-area rectangle
    double Contrast = 0;   // highlights minus sky, in the picture's own units
    TSkyPlane Sky;         // in the picture's own pixels and units
};

// nullopt for an empty or featureless picture, or when the region is only a few pixels.
std::optional<TLimbSeed> FindLimbSeed(const cv::Mat& picture);

// The value at `share` (0 to 1) of a CV_32F picture's values in order, exactly as ordering a
// copy of them all gives it (the lower of two neighbours: no interpolation), without the copy.
double PercentileOf(const cv::Mat& grey, double share);
