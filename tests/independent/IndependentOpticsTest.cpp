// The independent renderer's optics and air: the seeing's and the diffraction's spread as
// published, and the squeeze refraction gives a disk low in the sky.
#include "LightMoments.h"
#include "tools/independent/AirRefraction.h"
#include "tools/independent/IndependentRender.h"
#include "tools/independent/PointSpread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180;

// The kernel's light within `radius` of its centre.
double EnclosedIn(const cv::Mat& kernel, double radius) {
    const int half = kernel.rows / 2;
    double sum = 0;
    for (int y = -half; y <= half; ++y) {
        for (int x = -half; x <= half; ++x) {
            sum += std::hypot(x, y) <= radius ? kernel.at<double>(y + half, x + half) : 0;
        }
    }
    return sum;
}

TEST(IndependentOptics, MoffatSeeingHasItsWidthAndWings) {
    for (const double beta : {2.5, 4.5}) {
        SCOPED_TRACE(beta);
        const double fwhm = 6;
        const cv::Mat kernel = MoffatKernel(fwhm, beta);
        EXPECT_NEAR(cv::sum(kernel)[0], 1, 1e-12);
        // Half the peak at half the FWHM (the pixel's width rounds the peak a little).
        const int half = kernel.rows / 2;
        const double peak = kernel.at<double>(half, half);
        const double atHalfWidth = (kernel.at<double>(half, half + 3));
        EXPECT_NEAR(atHalfWidth / peak, 0.5, 0.02);
        // Moffat's encircled energy at 2 FWHM, over what the kernel keeps (999 of 1000).
        const double expected = MoffatEncircledEnergy(2 * fwhm, fwhm, beta) / 0.999;
        EXPECT_NEAR(EnclosedIn(kernel, 2 * fwhm), expected, 0.01);
    }
}

// Rayleigh: 83.8 % of a clear aperture's light falls within its first dark ring at
// 1.22 lambda / D; a central obstruction moves light from the core into the rings.
TEST(IndependentOptics, TheAiryCoreHoldsWhatRayleighFound) {
    const double lambdaOverD = 5;
    const cv::Mat clear = AiryKernel(lambdaOverD, 0);
    const double kept = AiryEncircledEnergy(20 * lambdaOverD, lambdaOverD);
    EXPECT_NEAR(EnclosedIn(clear, 1.22 * lambdaOverD) * kept, 0.838, 0.01);
    EXPECT_NEAR(AiryEncircledEnergy(1.22 * lambdaOverD, lambdaOverD), 0.838, 0.001);
    const cv::Mat obstructed = AiryKernel(lambdaOverD, 0.35);
    EXPECT_LT(EnclosedIn(obstructed, 1.22 * lambdaOverD),
              EnclosedIn(clear, 1.22 * lambdaOverD) - 0.05);
}

// Bennett (1982, J. Navigation 35, 255; Meeus 1998, eq. 16.4): R = 1' / tan(h + 7.31 / (h +
// 4.4)) at the apparent altitude h, for 1010 hPa and 10 C; an independent check on the
// renderer's own formula, within their few per cent of each other's slope.
double BennettRefraction_deg(double apparent_deg) {
    return 1 / std::tan((apparent_deg + 7.31 / (apparent_deg + 4.4)) * DegreesToRadians) / 60;
}

TEST(IndependentOptics, TheAirSqueezesALowDiskAlongItsVertical) {
    constexpr double Altitude_deg = 15, Scale = 2, Zenith_deg = 30;
    TIndependentScene s = UniformGlobe(400, 1, 0, 0);
    s.Air = {true, Altitude_deg, 1010, 10, Zenith_deg, false};
    s.Optics.Scale_arcsecPerPx = Scale;
    const TLightMoments m = MomentsOf(ObservedLight(s, false)[0]);
    // The apparent disk's vertical over its horizontal extent, from Bennett's slope: two
    // points a small step apart in apparent altitude came from true ones further apart.
    const double h = Altitude_deg + BennettRefraction_deg(Altitude_deg), step = 0.01;
    const double trueStep =
        step - BennettRefraction_deg(h + step / 2) + BennettRefraction_deg(h - step / 2);
    const double vertical = step / trueStep;
    const double horizontal =
        std::cos(h * DegreesToRadians) / std::cos(Altitude_deg * DegreesToRadians);
    const double expected = vertical / horizontal;
    EXPECT_NEAR(1 - m.Minor / m.Major, 1 - expected, 0.05 * (1 - expected));
    EXPECT_GT(1 - expected, 0.003); // a squeeze of a third of a per cent, not nothing
    // The short axis lies along the vertical: the long one across it.
    EXPECT_NEAR(std::remainder(m.MajorAngle_deg - Zenith_deg, 180), 0, 0.5);
    // The horizontal extent shrinks too, by the refraction's own size (A, about 1')... of 400 px.
    EXPECT_LT(m.Major, 400);
}

TEST(IndependentOptics, BlueRisesAboveRedLowInTheSky) {
    TAir air{true, 10, 1010, 10, 0, false};
    const TRefraction blue(air, 1, 450, 550, 100), red(air, 1, 650, 550, 100);
    // Refraction at 10 degrees is about 5', its blue-red difference near 1.5 % of it.
    EXPECT_GT(blue.CentreLift_px(), 2.5);
    EXPECT_LT(red.CentreLift_px(), -1);
    air.DispersionCorrected = true;
    EXPECT_EQ(TRefraction(air, 1, 450, 550, 100).CentreLift_px(), 0);
}

} // namespace
