#include "imaging/WorkingLevels.h"

#include "imaging/DiskDetector.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int ContainerBits16 = 16;
constexpr int EightBitWhite = 255;
// Deep samples come down to the specified 8-bit picture by 1/255.
constexpr double SpecifiedDeepScale = 1.0 / EightBitWhite;
constexpr int PatchSide = 3; // the white point's patch, pixels
constexpr double Percent = 100;
constexpr double Median = 0.5;
constexpr char OwnLevelsWords[] = ": measured on its own levels";

// Every k-th pixel of the picture in each direction, at most LevelsViewPixels of them; the
// picture itself when it is small enough.
cv::Mat LevelsView(const cv::Mat& picture) {
    const double pixels = double(picture.total());
    const int step = int(std::ceil(std::sqrt(pixels / LevelsViewPixels)));
    if (step <= 1) {
        return picture;
    }
    cv::Mat view;
    cv::resize(picture, view, cv::Size(picture.cols / step, picture.rows / step), 0, 0,
               cv::INTER_NEAREST);
    return view;
}

// The samples of every channel of a 16-bit view, counted by value.
class THistogram {
public:
    explicit THistogram(const cv::Mat& view) : FCounts(1 << ContainerBits16, 0) {
        for (int row = 0; row < view.rows; ++row) {
            const auto* samples = view.ptr<std::uint16_t>(row);
            for (int i = 0, n = view.cols * view.channels(); i < n; ++i) {
                ++FCounts[samples[i]];
            }
            FTotal += std::uint64_t(view.cols) * std::uint64_t(view.channels());
        }
    }

    // The least value that `share` of the samples do not exceed.
    double Percentile(double share) const {
        const auto wanted = std::uint64_t(std::ceil(share * double(FTotal)));
        std::uint64_t seen = 0;
        for (std::size_t value = 0; value < FCounts.size(); ++value) {
            seen += FCounts[value];
            if (seen >= std::max<std::uint64_t>(wanted, 1)) {
                return double(value);
            }
        }
        return double(FCounts.size() - 1);
    }

private:
    std::vector<std::uint32_t> FCounts;
    std::uint64_t FTotal = 0;
};

// The noise of the view's samples, from the differences of horizontal neighbours: structure
// touches few of them, and a sky clipped at zero still shows its noise there.
double NeighbourNoise(const cv::Mat& view) {
    if (view.cols < 2) {
        return 0;
    }
    cv::Mat differences;
    cv::absdiff(view.colRange(1, view.cols), view.colRange(0, view.cols - 1), differences);
    return THistogram(differences).Percentile(Median) / LevelsNeighbourMedianSigmas;
}

// The brightest level a whole 3 x 3 patch of the view reaches, in any channel.
double BrightestPatch(const cv::Mat& view) {
    cv::Mat eroded;
    cv::erode(view, eroded, cv::getStructuringElement(cv::MORPH_RECT, {PatchSide, PatchSide}));
    double brightest = 0;
    cv::minMaxLoc(eroded.reshape(1), nullptr, &brightest);
    return brightest;
}

// The use of the levels from the sky's `black` to the disk's `white`, the sky's noise
// `sigma`, for the specified threshold at `threshold` in samples.
TLevelsUse UseOf(double black, double white, double sigma, double threshold) {
    if (white - black < LevelsLeastContrast_sigma * sigma) {
        return TLevelsUse::Specified; // nothing stands out of the sky's noise
    }
    if (threshold - black < LevelsSkyMargin_sigma * sigma) {
        return TLevelsUse::BrightSky;
    }
    if ((threshold - black) / (white - black) > LevelsKeptThresholdShare) {
        return TLevelsUse::DimDisk;
    }
    return TLevelsUse::Specified;
}

int FullScaleBits(TSampleDepth depth, double white) {
    const bool declared = depth.Bits > 0 && depth.Bits < ContainerBits16;
    return declared && white <= std::ldexp(1.0, depth.Bits) - 1 ? depth.Bits : ContainerBits16;
}

} // namespace

double TWorkingLevels::Scale(int depth) const {
    if (Own()) {
        return LevelsOwnWhite / (White - Black);
    }
    return depth == CV_8U ? 1 : SpecifiedDeepScale;
}

double TWorkingLevels::Offset() const {
    return Own() ? -Black * Scale(CV_16U) : 0;
}

TWorkingLevels WorkingLevelsOf(const cv::Mat& decoded, TSampleDepth depth) {
    TWorkingLevels levels;
    if (decoded.empty() || decoded.depth() != CV_16U) {
        return levels;
    }
    const cv::Mat view = LevelsView(decoded);
    const THistogram histogram(view);
    // Samples are whole numbers: no noise below one step of them.
    const double sigma = std::max(1.0, NeighbourNoise(view));
    levels.Black = histogram.Percentile(LevelsSkyPercentile) + LevelsSkyPercentileSigmas * sigma;
    levels.White = BrightestPatch(view);
    levels.Use =
        UseOf(levels.Black, levels.White, sigma, OpeningDetectionThreshold / SpecifiedDeepScale);
    levels.FullScaleBits = FullScaleBits(depth, levels.White);
    return levels;
}

std::string LevelsNote(const TWorkingLevels& levels) {
    if (!levels.Own()) {
        return {};
    }
    const double fullScale = std::ldexp(1.0, levels.FullScaleBits) - 1;
    const bool sky = levels.Use == TLevelsUse::BrightSky;
    const double share = (sky ? levels.Black : levels.White) / fullScale;
    return std::to_string(levels.FullScaleBits) + "-bit data, " +
           (sky ? "sky at " : "disk up to ") + std::to_string(int(std::lround(Percent * share))) +
           " % of full scale" + OwnLevelsWords;
}

std::string LevelsShortNote(const TWorkingLevels& levels) {
    if (!levels.Own()) {
        return {};
    }
    return (levels.Use == TLevelsUse::BrightSky
                ? std::string("bright sky")
                : "dim " + std::to_string(levels.FullScaleBits) + "-bit data") +
           OwnLevelsWords;
}
