#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>

// A colour picture whose grey conversion reads clipped where any channel reaches the full
// scale: the colour channel least clipped, which may keep the limb unclipped (a reddish planet
// exposed for its blue, a rim clipped in one colour only).
//
// Given: a decoded picture at its own depth.
// Returned: that channel alone (same depth, one channel); nullopt for a grey or floating-point
//   picture, or when no channel has fewer pixels at the full scale than all channels together.
std::optional<cv::Mat> LeastClippedChannel(const cv::Mat& picture);
