#pragma once

#include "imaging/CvBox2D.h"

#include <opencv2/core/mat.hpp>

// The grey level a picture's disk must exceed when a picture is opened.
constexpr int OpeningDetectionThreshold = 25;

// Finds the bright disk of the Sun or a planet in an 8-bit BGR picture: the outermost
// outline whose minimum-area rectangle is the largest above 25 square pixels, with the
// centroid of its area rounded to whole pixels. All zero when nothing is found or the
// image is empty. Library failures (a picture of the wrong kind) propagate as cv::Exception.
TCvBox2D DetectObjectBox(const cv::Mat& image, int threshold);
