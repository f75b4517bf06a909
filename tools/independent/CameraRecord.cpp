#include "tools/independent/CameraRecord.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180;
constexpr int FileBits = 16;
constexpr double FileMax16 = 65535;
constexpr double FileMax8 = 255;
// Above this mean, Poisson's law is Gaussian to better than the picture can tell, and far
// quicker to draw.
constexpr double PoissonAsGaussianAbove = 1e4;
// A frame quantised, then averaged with the others: its rounding's variance is 1/12 count^2.
constexpr double RoundingVariance = 1.0 / 12;
constexpr double SrgbLinearBelow = 0.0031308; // IEC 61966-2-1
constexpr double SrgbSlope = 12.92;
constexpr double SrgbScale = 1.055;
constexpr double SrgbOffset = 0.055;
constexpr double SrgbExponent = 2.4;

double MaxCount(const TCamera& c) {
    return std::ldexp(1.0, c.Bits) - 1;
}
double Gain(const TCamera& c) {
    return c.FullWell_e / (MaxCount(c) - c.Bias_adu);
}

double DrawElectrons(std::mt19937_64& rng, double mean) {
    if (mean <= 0) {
        return 0;
    }
    if (mean > PoissonAsGaussianAbove) {
        return std::normal_distribution<double>(mean, std::sqrt(mean))(rng);
    }
    return double(std::poisson_distribution<long>(mean)(rng));
}

// Each pixel keeps only its filter's channel of an RGGB mosaic.
cv::Mat Mosaic(const std::vector<cv::Mat>& bgr) {
    cv::Mat mosaic(bgr[0].size(), CV_64F);
    for (int y = 0; y < mosaic.rows; ++y) {
        for (int x = 0; x < mosaic.cols; ++x) {
            const int channel = (y % 2 == 0 && x % 2 == 0) ? 2 : (y % 2 == 1 && x % 2 == 1) ? 0 : 1;
            mosaic.at<double>(y, x) = bgr[std::size_t(channel)].at<double>(y, x);
        }
    }
    return mosaic;
}

// The counts as the file stores them, before any tone curve.
cv::Mat Stored(const TCamera& camera, const cv::Mat& counts) {
    cv::Mat out;
    if (camera.Tone != TToneCurve::Linear) {
        cv::Mat linear = (counts - camera.Bias_adu) / (MaxCount(camera) - camera.Bias_adu);
        linear.forEach<double>([&](double& v, const int*) {
            v = FileMax8 * EncodeTone(camera.Tone, camera.Gamma, std::clamp(v, 0.0, 1.0));
        });
        linear.convertTo(out, CV_8U);
    } else if (FileDepth(camera) == 8) {
        counts.convertTo(out, CV_8U);
    } else if (camera.Frames > 1) {
        counts.convertTo(out, CV_16U, FileMax16 / MaxCount(camera));
    } else {
        counts.convertTo(out, CV_16U,
                         camera.MsbAligned ? std::ldexp(1.0, FileBits - camera.Bits) : 1);
    }
    return out;
}

// The mosaic's counts demosaiced as a camera does, on the linear data, kept to a sixteenth of
// a count.
std::vector<cv::Mat> Demosaiced(const TCamera& camera, const cv::Mat& counts) {
    const double scale = std::ldexp(1.0, FileBits - camera.Bits);
    cv::Mat mosaic, colour;
    counts.convertTo(mosaic, CV_16U, scale);
    // OpenCV names a pattern by its second row's second and third pixels: RGGB is "BG".
    cv::cvtColor(mosaic, colour, cv::COLOR_BayerBG2BGR_EA);
    std::vector<cv::Mat> planes;
    cv::split(colour, planes);
    for (cv::Mat& plane : planes) {
        plane.convertTo(plane, CV_64F, 1 / scale);
    }
    return planes;
}

cv::Mat Jpeg(const cv::Mat& picture, int quality) {
    std::vector<uchar> bytes;
    // libjpeg's default, which OpenCV keeps, subsamples the colour 2 x 2 as cameras do.
    cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
    return cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
}

} // namespace

int FileDepth(const TCamera& camera) {
    return camera.Tone != TToneCurve::Linear || (camera.Bits == 8 && camera.Frames == 1) ? 8 : 16;
}

double EncodeTone(TToneCurve curve, double gamma, double linear) {
    switch (curve) {
    case TToneCurve::Linear:
        return linear;
    case TToneCurve::Gamma:
        return std::pow(linear, 1 / gamma);
    case TToneCurve::Srgb:
        return linear <= SrgbLinearBelow
                   ? SrgbSlope * linear
                   : SrgbScale * std::pow(linear, 1 / SrgbExponent) - SrgbOffset;
    }
    return linear;
}

cv::Mat SkyElectrons(const TCamera& camera, int width, int height) {
    cv::Mat sky(height, width, CV_64F);
    const double angle = camera.SkyGradientAngle_deg * DegreesToRadians;
    const double span = std::max(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double ramp =
                ((x - width / 2.0) * std::cos(angle) + (y - height / 2.0) * std::sin(angle)) / span;
            sky.at<double>(y, x) =
                camera.SkyLevel * camera.Peak_e * std::max(0.0, 1 + camera.SkyGradient * ramp);
        }
    }
    return sky;
}

cv::Mat ConvertedCounts(const TCamera& camera, const cv::Mat& electrons, unsigned streamSeed) {
    std::mt19937_64 rng(std::uint64_t(camera.Seed) << 8 | streamSeed);
    const double frames = camera.Frames;
    const double readSigma = std::sqrt(frames * camera.ReadNoise_e * camera.ReadNoise_e);
    const double roundingSigma = camera.Frames > 1 ? std::sqrt(RoundingVariance / frames) : 0;
    std::normal_distribution<double> unit(0, 1);
    cv::Mat counts(electrons.size(), CV_64F);
    for (int y = 0; y < electrons.rows; ++y) {
        for (int x = 0; x < electrons.cols; ++x) {
            // A pixel past its full well holds the full well in every frame.
            const double mean = std::min(electrons.at<double>(y, x), camera.FullWell_e);
            const double total = DrawElectrons(rng, frames * mean) + readSigma * unit(rng);
            double count =
                camera.Bias_adu + total / frames / Gain(camera) + roundingSigma * unit(rng);
            count = std::clamp(count, 0.0, MaxCount(camera));
            counts.at<double>(y, x) = camera.Frames > 1 ? count : std::round(count);
        }
    }
    return counts;
}

cv::Mat RecordPicture(const TCamera& camera, const std::vector<cv::Mat>& electrons) {
    std::vector<cv::Mat> counts;
    if (electrons.size() == 3 && camera.Bayer) {
        counts = Demosaiced(camera, ConvertedCounts(camera, Mosaic(electrons), 0));
    } else {
        for (std::size_t c = 0; c < electrons.size(); ++c) {
            counts.push_back(ConvertedCounts(camera, electrons[c], unsigned(c)));
        }
    }
    std::vector<cv::Mat> planes;
    for (const cv::Mat& plane : counts) {
        planes.push_back(Stored(camera, plane));
    }
    cv::Mat picture;
    cv::merge(planes, picture);
    return camera.JpegQuality > 0 ? Jpeg(picture, camera.JpegQuality) : picture;
}
