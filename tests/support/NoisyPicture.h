#pragma once

#include <opencv2/core.hpp>

// The same pseudo-random pixels on every run, so byte comparisons can name the first difference.
inline cv::Mat NoisyPicture(int width, int height, int type) {
    cv::Mat picture(height, width, type);
    cv::RNG fixedSeed(20240917);
    fixedSeed.fill(picture, cv::RNG::UNIFORM, 0, 256);
    return picture;
}
