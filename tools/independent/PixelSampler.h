#pragma once

#include "tools/independent/IndependentScene.h"

#include <opencv2/core/mat.hpp>

#include <vector>

// The light each pixel of a canvas gathers, per channel (CV_64F), before the seeing: the mean
// of a stratified, jittered grid of samples, 4 x 4 in every pixel and 16 x 16 where a sharp
// edge passes within two pixels. Each sample is carried from its apparent place in the picture
// to its true place in the sky through the air's refraction of its channel's wavelength. The
// body's centre lies at (centreX, centreY) of the canvas.
std::vector<cv::Mat> SampleLight(const TIndependentScene& scene, int width, int height,
                                 double centreX, double centreY);
