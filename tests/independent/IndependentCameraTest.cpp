// The independent renderer's camera: photon and read noise of the right size, the converter's
// bits stored as files store them, and the sRGB curve's mid-grey.
#include "tools/independent/CameraRecord.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cmath>

namespace {

struct TNoiseCase {
    const char* Name;
    double Mean_e;
    int Frames;
    int Bits;
};

TEST(IndependentCamera, NoiseIsPoissonPlusReadNoiseOverTheFrames) {
    const TNoiseCase cases[] = {{"faint single frame", 400, 1, 12},
                                {"bright single frame", 9000, 1, 14},
                                {"stack of 64", 2500, 64, 12},
                                {"stack limited by read noise", 4, 64, 16},
                                {"Gaussian draw above 1e4 per stack", 900, 50, 16}};
    for (const TNoiseCase& n : cases) {
        SCOPED_TRACE(n.Name);
        TCamera camera;
        camera.FullWell_e = 20000;
        camera.ReadNoise_e = 3;
        camera.Bits = n.Bits;
        camera.Bias_adu = 100;
        camera.Frames = n.Frames;
        const cv::Mat counts =
            ConvertedCounts(camera, cv::Mat(256, 256, CV_64F, cv::Scalar(n.Mean_e)), 0);
        cv::Scalar mean, sigma;
        cv::meanStdDev(counts, mean, sigma);
        const double gain = camera.FullWell_e / (std::ldexp(1.0, n.Bits) - 1 - camera.Bias_adu);
        const double rounding = 1.0 / 12 / n.Frames;
        const double expectedVariance =
            (n.Mean_e + camera.ReadNoise_e * camera.ReadNoise_e) / n.Frames / (gain * gain) +
            rounding;
        EXPECT_NEAR(mean[0], camera.Bias_adu + n.Mean_e / gain, 0.01 * std::sqrt(expectedVariance));
        // 65 536 samples hold the variance to about 1 %.
        EXPECT_NEAR(sigma[0] * sigma[0] / expectedVariance, 1, 0.03);
    }
}

TEST(IndependentCamera, TwelveBitsFillAFileAsCamerasStoreThem) {
    TCamera camera;
    camera.Bits = 12;
    camera.FullWell_e = 4095;
    camera.Bias_adu = 0;
    camera.ReadNoise_e = 2;
    const cv::Mat electrons(64, 64, CV_64F, cv::Scalar(1000));
    camera.MsbAligned = true;
    const cv::Mat shifted = RecordPicture(camera, {electrons});
    ASSERT_EQ(shifted.type(), CV_16UC1);
    for (auto v = shifted.begin<ushort>(); v != shifted.end<ushort>(); ++v) {
        ASSERT_EQ(*v % 16, 0) << *v; // the top 12 of 16 bits
    }
    camera.MsbAligned = false;
    double most = 0;
    cv::minMaxLoc(RecordPicture(camera, {electrons}), nullptr, &most);
    EXPECT_LE(most, 4095);
    EXPECT_GT(most, 1000);
}

// IEC 61966-2-1: the encoded mid-grey 0.5 is 21.4 % of linear light.
TEST(IndependentCamera, SrgbEncodesMidGreyAsTheStandardDoes) {
    EXPECT_NEAR(EncodeTone(TToneCurve::Srgb, 0, 0.2140), 0.5, 1e-3);
    EXPECT_NEAR(EncodeTone(TToneCurve::Srgb, 0, 0.002), 12.92 * 0.002, 1e-12);
    EXPECT_NEAR(EncodeTone(TToneCurve::Gamma, 2.2, 0.5), std::pow(0.5, 1 / 2.2), 1e-12);
    TCamera camera;
    camera.Bits = 8;
    camera.Bias_adu = 0;
    camera.FullWell_e = 255 * 100;
    camera.ReadNoise_e = 0;
    camera.Tone = TToneCurve::Srgb;
    const cv::Mat linear(128, 128, CV_64F, cv::Scalar(0.214 * 255 * 100));
    const cv::Mat picture = RecordPicture(camera, {linear});
    ASSERT_EQ(picture.type(), CV_8UC1);
    EXPECT_NEAR(cv::mean(picture)[0], 127.5, 1.5);
}

} // namespace
