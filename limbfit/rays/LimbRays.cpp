#include "limbfit/rays/LimbRays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// ITU-R BT.601 luma weights in the picture's blue, green, red order.
constexpr double LumaBlue = 0.114;
constexpr double LumaGreen = 0.587;
constexpr double LumaRed = 0.299;

// The luma of pixel x of a row.
template <typename Sample> inline double LumaAt(const Sample* row, int channels, int x) {
    const Sample* p = row + static_cast<std::ptrdiff_t>(x) * channels;
    if (channels < 3) {
        return double(p[0]);
    }
    return LumaBlue * double(p[0]) + LumaGreen * double(p[1]) + LumaRed * double(p[2]);
}

// Alpha (a 2nd or 4th channel) is no light: an opaque pixel is not clipped.
template <typename Sample> bool FullAt(const cv::Mat& picture, int channels, int x, int y) {
    const Sample* p = picture.ptr<Sample>(y) + static_cast<std::ptrdiff_t>(x) * channels;
    return std::any_of(p, p + (channels < 3 ? 1 : 3),
                       [](Sample v) { return v == std::numeric_limits<Sample>::max(); });
}

// The bilinear blend of the four pixels about a point, read at one depth.
template <typename Sample>
double BlendAt(const cv::Mat& picture, int channels, int x0, int y0, int x1, int y1, double fx,
               double fy) {
    const Sample* upper = picture.ptr<Sample>(y0);
    const Sample* lower = picture.ptr<Sample>(y1);
    const double top = LumaAt(upper, channels, x0) * (1 - fx) + LumaAt(upper, channels, x1) * fx;
    const double bottom = LumaAt(lower, channels, x0) * (1 - fx) + LumaAt(lower, channels, x1) * fx;
    return top * (1 - fy) + bottom * fy;
}

} // namespace

TLumaSampler::TLumaSampler(const cv::Mat& picture, const TSkyPlane& sky)
    : FPicture(picture), FSky(sky) {
    FChannels = picture.channels();
}

bool TLumaSampler::PixelClipped(int x, int y) const {
    switch (FPicture.depth()) {
    case CV_8U:
        return FullAt<std::uint8_t>(FPicture, FChannels, x, y);
    case CV_16U:
        return FullAt<std::uint16_t>(FPicture, FChannels, x, y);
    default:
        return false;
    }
}

bool TLumaSampler::Clipped(double x, double y) const {
    if (!(x >= 0 && y >= 0 && x <= FPicture.cols - 1 && y <= FPicture.rows - 1)) {
        return false;
    }
    const int x0 = int(x);
    const int y0 = int(y);
    const int x1 = std::min(x0 + 1, FPicture.cols - 1);
    const int y1 = std::min(y0 + 1, FPicture.rows - 1);
    return PixelClipped(x0, y0) || PixelClipped(x1, y0) || PixelClipped(x0, y1) ||
           PixelClipped(x1, y1);
}

double TLumaSampler::At(double x, double y) const {
    if (!(x >= 0 && y >= 0 && x <= FPicture.cols - 1 && y <= FPicture.rows - 1)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const int x0 = std::min(int(x), FPicture.cols - 2 < 0 ? 0 : FPicture.cols - 2);
    const int y0 = std::min(int(y), FPicture.rows - 2 < 0 ? 0 : FPicture.rows - 2);
    const int x1 = std::min(x0 + 1, FPicture.cols - 1);
    const int y1 = std::min(y0 + 1, FPicture.rows - 1);
    return Blend(x0, y0, x1, y1, x - x0, y - y0) - FSky.At(x, y);
}

// One switch on the depth for the four pixels: the profiles read millions of points.
double TLumaSampler::Blend(int x0, int y0, int x1, int y1, double fx, double fy) const {
    switch (FPicture.depth()) {
    case CV_8U:
        return BlendAt<std::uint8_t>(FPicture, FChannels, x0, y0, x1, y1, fx, fy);
    case CV_16U:
        return BlendAt<std::uint16_t>(FPicture, FChannels, x0, y0, x1, y1, fx, fy);
    case CV_32F:
        return BlendAt<float>(FPicture, FChannels, x0, y0, x1, y1, fx, fy);
    default:
        return BlendAt<double>(FPicture, FChannels, x0, y0, x1, y1, fx, fy);
    }
}

std::optional<std::vector<double>> SampleProfile(const TLumaSampler& sampler,
                                                 const TProfileLine& line, bool truncate) {
    std::vector<double> profile(static_cast<std::size_t>(std::max(line.Count, 0)));
    for (int i = 0; i < line.Count; ++i) {
        const double s = line.Start + i * line.Step;
        const double value = sampler.At(line.BaseX + s * line.DirX, line.BaseY + s * line.DirY);
        if (std::isnan(value)) {
            if (!truncate || 2 * i < line.Count) {
                return std::nullopt;
            }
            profile.resize(static_cast<std::size_t>(i));
            break;
        }
        profile[static_cast<std::size_t>(i)] = value;
    }
    return profile;
}

std::optional<TFallingEdge> FindFallingEdge(const std::vector<double>& profile,
                                            const TProfileLine& line, double halfBase_px,
                                            double minimumStrength) {
    const int m = std::max(1, int(std::lround(halfBase_px / line.Step)));
    const int n = int(profile.size());
    if (n < 2 * m + 3) {
        return std::nullopt;
    }
    std::vector<double> fall(static_cast<std::size_t>(n), 0.0);
    for (int i = m; i < n - m; ++i) {
        fall[i] = (profile[i - m] - profile[i + m]) / (2.0 * m * line.Step);
    }
    int best = -1;
    for (int i = m + 1; i < n - m - 1; ++i) {
        if (fall[i] >= fall[i - 1] && fall[i] > fall[i + 1] && (best < 0 || fall[i] > fall[best])) {
            best = i;
        }
    }
    if (best < 0 || fall[best] <= minimumStrength) {
        return std::nullopt;
    }
    const double left = fall[best - 1], centre = fall[best], right = fall[best + 1];
    const double curvature = left - 2 * centre + right;
    const double shift = curvature < 0 ? 0.5 * (left - right) / curvature : 0.0;
    return TFallingEdge{line.Start + (best + shift) * line.Step, centre};
}
