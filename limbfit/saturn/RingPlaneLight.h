#pragma once

#include "limbfit/saturn/RingPlaneModel.h"

#include <opencv2/core/mat.hpp>

#include <vector>

// The unblurred light of the ring-plane model within `roi` of the crop, one map per linear
// level: each zone's share of every pixel (2 x 2 sub-samples where an edge crosses it), then
// with a globe its light and its light times mu, the rings hiding it or hidden by it and, if
// the view says so, the globe's shadow on the rings; the zones' edges from `zones`.
// `axisRatio` above zero.
std::vector<cv::Mat> RingLightMaps(const cv::Rect& roi, const TRingZones& zones,
                                   const TRingOutline& o, double axisRatio,
                                   const TGlobeView* globe);
