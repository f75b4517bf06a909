#pragma once

#include "imaging/CvBox2D.h"

#include <opencv2/core/types.hpp>

#include <vector>

// Minimum-area rectangle around integer points (a contour in pixels), computed as
// OpenCV 2.4's rotating calipers did: clockwise hull from its smallest point, areas in
// single precision, the last of equal areas kept. `size` and `angle` (degrees, in
// [-90, 0]) follow that convention; `center` is the rectangle's midpoint. Hulls of one
// or two points give a zero height; no points give all zero. Never fails.
TCvBox2D MinAreaRectangle(const std::vector<cv::Point>& points);
