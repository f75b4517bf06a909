#include "tools/independent/PointSpread.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double ArcsecPerRadian = 180 * 3600 / Pi;
constexpr double MetresPerNanometre = 1e-9;
constexpr double MetresPerMillimetre = 1e-3;
constexpr double MoffatWingShare = 1e-3; // of the light left beyond the kernel's edge
constexpr double AiryReach = 20;         // lambda / D: the kernel's half width
constexpr int KernelMaxHalf_px = 120;    // no kernel wider than this either way
constexpr int PixelSubsamples = 5;       // per axis, to integrate a kernel over its pixel
constexpr double AiryCoreGuard = 1e-9;   // 2 J1(x) / x -> 1 at the centre
constexpr double ProfileStep_px = 0.01;  // the radial profile's table, read between samples

double MoffatAlpha(double fwhm_px, double beta) {
    return fwhm_px / (2 * std::sqrt(std::pow(2, 1 / beta) - 1));
}

// A radial profile sampled finely once, so that each of the kernel's sub-samples costs a
// lookup rather than a Bessel function.
class TProfileTable {
public:
    TProfileTable(double reach, const std::function<double(double)>& profile) {
        for (double r = 0; r <= reach + ProfileStep_px; r += ProfileStep_px) {
            Values_.push_back(profile(r));
        }
    }
    double operator()(double r) const {
        const double position = std::min(r / ProfileStep_px, double(Values_.size() - 2));
        const auto i = std::size_t(position);
        const double t = position - double(i);
        return Values_[i] + t * (Values_[i + 1] - Values_[i]);
    }

private:
    std::vector<double> Values_;
};

// The kernel of a radial profile over [-half, half]^2, each pixel its profile's mean.
cv::Mat IntegratedKernel(int half, const std::function<double(double)>& exact) {
    const TProfileTable profile(std::sqrt(2.0) * (half + 1), exact);
    cv::Mat kernel(2 * half + 1, 2 * half + 1, CV_64F);
    for (int y = -half; y <= half; ++y) {
        for (int x = -half; x <= half; ++x) {
            double sum = 0;
            for (int sy = 0; sy < PixelSubsamples; ++sy) {
                for (int sx = 0; sx < PixelSubsamples; ++sx) {
                    const double dx = x - 0.5 + (sx + 0.5) / PixelSubsamples;
                    const double dy = y - 0.5 + (sy + 0.5) / PixelSubsamples;
                    sum += profile(std::hypot(dx, dy));
                }
            }
            kernel.at<double>(y + half, x + half) = sum / (PixelSubsamples * PixelSubsamples);
        }
    }
    return kernel;
}

cv::Mat Normalised(cv::Mat kernel) {
    return kernel / cv::sum(kernel)[0];
}

// 2 J1(x) / x, the amplitude of a clear aperture of unit radius.
double AiryAmplitude(double x) {
    return x < AiryCoreGuard ? 1 : 2 * std::cyl_bessel_j(1.0, x) / x;
}

} // namespace

double MoffatEncircledEnergy(double radius_px, double fwhm_px, double beta) {
    const double alpha = MoffatAlpha(fwhm_px, beta);
    return 1 - std::pow(1 + radius_px * radius_px / (alpha * alpha), 1 - beta);
}

cv::Mat MoffatKernel(double fwhm_px, double beta) {
    const double alpha = MoffatAlpha(fwhm_px, beta);
    const double reach = alpha * std::sqrt(std::pow(MoffatWingShare, 1 / (1 - beta)) - 1);
    const int half = std::min(KernelMaxHalf_px, int(std::ceil(reach)));
    const double norm = (beta - 1) / (Pi * alpha * alpha);
    return Normalised(IntegratedKernel(
        half, [&](double r) { return norm * std::pow(1 + r * r / (alpha * alpha), -beta); }));
}

double AiryEncircledEnergy(double radius_px, double lambdaOverD_px) {
    const double x = Pi * radius_px / lambdaOverD_px;
    const double j0 = std::cyl_bessel_j(0.0, x), j1 = std::cyl_bessel_j(1.0, x);
    return 1 - j0 * j0 - j1 * j1;
}

cv::Mat AiryKernel(double lambdaOverD_px, double obstruction) {
    const int half = std::min(KernelMaxHalf_px, int(std::ceil(AiryReach * lambdaOverD_px)));
    const double e2 = obstruction * obstruction;
    return Normalised(IntegratedKernel(half, [&](double r) {
        const double x = Pi * r / lambdaOverD_px;
        const double amplitude = AiryAmplitude(x) - e2 * AiryAmplitude(obstruction * x);
        return amplitude * amplitude;
    }));
}

double LambdaOverD_px(const TChannel& channel, const TOptics& optics) {
    if (optics.Aperture_mm <= 0) {
        return 0;
    }
    const double radians =
        channel.Wavelength_nm * MetresPerNanometre / (optics.Aperture_mm * MetresPerMillimetre);
    return radians * ArcsecPerRadian / optics.Scale_arcsecPerPx;
}

cv::Mat PointSpreadKernel(const TChannel& channel, const TOptics& optics) {
    const cv::Mat seeing = MoffatKernel(channel.SeeingFwhm_px, optics.MoffatBeta);
    const double lambdaOverD = LambdaOverD_px(channel, optics);
    if (lambdaOverD <= 0) {
        return seeing;
    }
    const cv::Mat airy = AiryKernel(lambdaOverD, optics.Obstruction);
    const int pad = seeing.rows / 2;
    cv::Mat padded;
    cv::copyMakeBorder(airy, padded, pad, pad, pad, pad, cv::BORDER_CONSTANT, 0);
    return Normalised(Spread(padded, seeing));
}

cv::Mat Spread(const cv::Mat& light, const cv::Mat& kernel) {
    cv::Mat out;
    // The kernels are symmetric, so OpenCV's correlation is the convolution.
    cv::filter2D(light, out, CV_64F, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
    return out;
}
