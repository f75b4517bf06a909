#include "camera/BayerMosaic.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <cctype>
#include <string>

namespace {

constexpr std::array<const char*, 4> PatternNames{"RGGB", "GRBG", "GBRG", "BGGR"};

} // namespace

std::optional<TBayerPattern> BayerPatternFromName(std::string_view name) {
    std::string upper;
    for (const char c : name) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (size_t i = 0; i < PatternNames.size(); ++i) {
        if (upper == PatternNames[i])
            return static_cast<TBayerPattern>(i);
    }
    return std::nullopt;
}

TBayerPattern ShiftedPattern(TBayerPattern pattern, int dx, int dy) {
    const std::string_view letters = PatternNames[static_cast<size_t>(pattern)];
    std::string shifted(4, ' ');
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x)
            shifted[2 * y + x] = letters[2 * ((y ^ dy) & 1) + ((x ^ dx) & 1)]; // sum's parity
    }
    return *BayerPatternFromName(shifted);
}

cv::Mat Demosaiced(const cv::Mat& mosaic, TBayerPattern pattern) {
    // OpenCV names a pattern by the second row's second and third pixels.
    static constexpr std::array<int, 4> codes{cv::COLOR_BayerBG2BGR, cv::COLOR_BayerGB2BGR,
                                              cv::COLOR_BayerGR2BGR, cv::COLOR_BayerRG2BGR};
    cv::Mat colour;
    cv::cvtColor(mosaic, colour, codes[static_cast<size_t>(pattern)]);
    return colour;
}
