#include "limbfit/rays/LimbSeed.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The reduced copy's longest side: a 30 px disk keeps 5 px there on a 6000 px picture, and the
// outline is found in milliseconds.
constexpr int CoarseSide_px = 1000;
// The sky's and the highlights' levels: percentiles that a hot pixel or a few stars, and a
// disk down to a few per mille of the frame, do not move.
constexpr double SkyPercentile = 0.02;
constexpr double HighlightPercentile = 0.998;
// A quarter of the way up from the sky: above its noise and glow, below a limb darkened to
// half its centre's light.
constexpr double ThresholdShare = 0.25;
// On the reduced copy: a region smaller is a star or a speck, not a disk.
constexpr double MinimumArea_px = 12;
// Of the contrast, the least change of the sky's plane across the frame that is taken off: a
// flatter sky moves the threshold's outline by less than the noise, and its plane would only
// add the tiles' own noise (taken off always, it moved dark-sky pictures of the rendered sets).
constexpr double FlatSkySpan = 0.06;
// Far above a float subtraction's relative rounding (6e-8): a bound on what it moves a level.
constexpr double FloatRounding = 1e-6;

cv::Mat ReducedGrey(const cv::Mat& picture, int factor) {
    cv::Mat reduced = picture;
    if (factor > 1) {
        cv::resize(picture, reduced, cv::Size(picture.cols / factor, picture.rows / factor), 0, 0,
                   cv::INTER_AREA);
    }
    cv::Mat grey;
    if (reduced.channels() == 3) {
        cv::cvtColor(reduced, grey, cv::COLOR_BGR2GRAY);
    } else if (reduced.channels() == 4) {
        cv::cvtColor(reduced, grey, cv::COLOR_BGRA2GRAY);
    } else {
        grey = reduced;
    }
    cv::Mat result;
    grey.convertTo(result, CV_32F);
    return result;
}

// A strided sample of this many values brackets a rank: the values outside the bracket are
// only counted, so a percentile orders a few per cent of the frame instead of a copy of it.
constexpr std::size_t RankSample = 16384;
// Sample ranks either side of the rank's expected place: five times the most a rank scatters
// in such a sample (sqrt(n) / 2, 64 here), so a bracket that misses, then a whole ordering,
// is rare.
constexpr std::ptrdiff_t BracketRanks = 320;

// The value nth_element puts at `rank` of all the values, exactly, or nullopt where the
// bracket misses it (or a value is not a number, which orders by no rule).
std::optional<float> BracketedValueAt(const cv::Mat& grey, std::size_t rank) {
    const std::size_t count = grey.total();
    const float* values = grey.ptr<float>();
    std::vector<float> sample;
    for (std::size_t i = 0; i < RankSample; ++i) {
        sample.push_back(values[i * count / RankSample]);
    }
    const auto expected = std::ptrdiff_t(rank * RankSample / count);
    const auto lowRank = expected - BracketRanks, highRank = expected + BracketRanks;
    const auto sampleAt = [&](std::ptrdiff_t k) {
        std::nth_element(sample.begin(), sample.begin() + k, sample.end());
        return sample[std::size_t(k)];
    };
    const float low = lowRank < 0 ? -INFINITY : sampleAt(lowRank);
    const float high = highRank >= std::ptrdiff_t(RankSample) ? INFINITY : sampleAt(highRank);
    std::size_t below = 0;
    std::vector<float> inside;
    for (std::size_t i = 0; i < count; ++i) {
        const float v = values[i];
        if (std::isnan(v)) {
            return std::nullopt;
        }
        below += v < low;
        if (v >= low && v <= high) {
            inside.push_back(v);
        }
    }
    if (rank < below || rank - below >= inside.size()) {
        return std::nullopt;
    }
    const auto at = inside.begin() + std::ptrdiff_t(rank - below);
    std::nth_element(inside.begin(), at, inside.end());
    return *at;
}

} // namespace

double PercentileOf(const cv::Mat& grey, double share) {
    const auto rank = static_cast<std::size_t>(share * double(grey.total() - 1));
    if (grey.isContinuous() && grey.total() > 2 * RankSample) {
        if (const auto value = BracketedValueAt(grey, rank)) {
            return *value;
        }
    }
    std::vector<float> values(grey.begin<float>(), grey.end<float>());
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(rank);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

namespace {

// The plane fitted on the copy reduced by `factor`, in the picture's own pixels.
TSkyPlane FullScale(const TSkyPlane& reduced, int factor) {
    // A reduced pixel u covers the picture's x = (u + 0.5) factor - 0.5.
    const double sx = reduced.SlopeX / factor, sy = reduced.SlopeY / factor;
    const double shift = 0.5 / factor - 0.5;
    return {reduced.Level + reduced.SlopeX * shift + reduced.SlopeY * shift, sx, sy};
}

double SpanAcross(const TSkyPlane& sky, const cv::Mat& grey) {
    return std::abs(sky.SlopeX) * grey.cols + std::abs(sky.SlopeY) * grey.rows;
}

cv::Mat WithoutSky(const cv::Mat& grey, const TSkyPlane& sky) {
    cv::Mat result = grey.clone();
    for (int y = 0; y < result.rows; ++y) {
        float* row = result.ptr<float>(y);
        for (int x = 0; x < result.cols; ++x) {
            row[x] -= float(sky.At(x, y));
        }
    }
    return result;
}

struct TLevels {
    double Sky = 0;
    double Highlights = 0;
};

TLevels LevelsOf(const cv::Mat& grey) {
    return {PercentileOf(grey, SkyPercentile), PercentileOf(grey, HighlightPercentile)};
}

// Whether the plane would surely be left on, known from the levels `kept` with it: taking
// off a plane that spans `span` moves each level by at most that (and the float subtraction's
// rounding), so the contrast without it is at least the contrast with it less as much.
bool SurelyFlat(const cv::Mat& grey, const TSkyPlane& sky, double span, const TLevels& kept) {
    double least = 0, most = 0;
    cv::minMaxLoc(grey, &least, &most);
    const double largest = std::max(std::abs(least), std::abs(most)) + std::abs(sky.Level) + span;
    const double rounding = FloatRounding * largest;
    return span <= FlatSkySpan * (kept.Highlights - kept.Sky - span - 2 * rounding);
}

// The seed on the reduced grey copy (reduced by `factor`) of those levels, its sky's plane
// `sky`.
std::optional<TLimbSeed> SeedOn(const cv::Mat& grey, const TLevels& levels, int factor,
                                const TSkyPlane& sky) {
    const double skyLevel = levels.Sky;
    const double highlights = levels.Highlights;
    if (!(highlights > skyLevel)) {
        return std::nullopt;
    }
    constexpr double MaskOn = 255; // any non-zero value marks the outline's inside
    cv::Mat mask;
    cv::threshold(grey, mask, skyLevel + ThresholdShare * (highlights - skyLevel), MaskOn,
                  cv::THRESH_BINARY);
    mask.convertTo(mask, CV_8U);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    const auto largest =
        std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
            return cv::contourArea(a) < cv::contourArea(b);
        });
    if (largest == contours.end() || cv::contourArea(*largest) < MinimumArea_px) {
        return std::nullopt;
    }
    std::vector<cv::Point2f> outline;
    for (const cv::Point& p : *largest) {
        // Centre of a reduced pixel in the full picture's pixel coordinates.
        outline.emplace_back(float((p.x + 0.5) * factor - 0.5), float((p.y + 0.5) * factor - 0.5));
    }
    TLimbSeed seed;
    cv::Point2f centre;
    float radius = 0;
    cv::minEnclosingCircle(outline, centre, radius);
    seed.CenterX = centre.x;
    seed.CenterY = centre.y;
    seed.Radius = radius + 0.5 * factor;
    const cv::Moments m = cv::moments(outline);
    seed.Angle_rad = 0.5 * std::atan2(2 * m.mu11, m.mu20 - m.mu02);
    const cv::RotatedRect box = cv::minAreaRect(outline);
    const double shortSide = std::max(1.0f, std::min(box.size.width, box.size.height));
    seed.Elongation = std::max(box.size.width, box.size.height) / shortSide;
    seed.Contrast = highlights - skyLevel;
    seed.Sky = sky;
    return seed;
}

} // namespace

std::optional<TLimbSeed> FindLimbSeed(const cv::Mat& picture) {
    if (picture.empty() || picture.channels() == 2 || picture.channels() > 4) {
        return std::nullopt;
    }
    const int factor =
        std::max(1, int(std::ceil(double(std::max(picture.cols, picture.rows)) / CoarseSide_px)));
    const cv::Mat reduced = ReducedGrey(picture, factor);
    const TSkyPlane plane = FitSkyPlane(reduced);
    const double span = SpanAcross(plane, reduced);
    const TLevels kept = LevelsOf(reduced);
    if (SurelyFlat(reduced, plane, span, kept)) {
        return SeedOn(reduced, kept, factor, {});
    }
    const cv::Mat flat = WithoutSky(reduced, plane);
    const TLevels levels = LevelsOf(flat);
    if (span > FlatSkySpan * (levels.Highlights - levels.Sky)) {
        return SeedOn(flat, levels, factor, FullScale(plane, factor));
    }
    return SeedOn(reduced, kept, factor, {});
}
