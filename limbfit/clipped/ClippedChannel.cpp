#include "limbfit/clipped/ClippedChannel.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <limits>

namespace {

constexpr int ColourChannels = 3; // blue, green, red; a fourth is alpha, no light

double FullScale(int depth) {
    return depth == CV_8U ? std::numeric_limits<std::uint8_t>::max()
                          : std::numeric_limits<std::uint16_t>::max();
}

} // namespace

std::optional<cv::Mat> LeastClippedChannel(const cv::Mat& picture) {
    const int depth = picture.depth();
    if (picture.channels() < ColourChannels || (depth != CV_8U && depth != CV_16U)) {
        return std::nullopt;
    }
    const double full = FullScale(depth);
    cv::Mat anyFull;
    cv::Mat best;
    int bestCount = std::numeric_limits<int>::max();
    for (int c = 0; c < ColourChannels; ++c) {
        cv::Mat channel;
        cv::extractChannel(picture, channel, c);
        const cv::Mat atFull = channel == full;
        anyFull = anyFull.empty() ? atFull : (anyFull | atFull);
        const int count = cv::countNonZero(atFull);
        if (count < bestCount) {
            bestCount = count;
            best = channel;
        }
    }
    if (bestCount >= cv::countNonZero(anyFull)) {
        return std::nullopt;
    }
    return best;
}
