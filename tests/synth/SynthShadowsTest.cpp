#include "tools/synth/SyntheticPlanet.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180.0;

// Saturn open `tilt_deg` lit from `sunDirection_deg` on the screen at `phase_deg`, without
// blur, sky or noise, so that only the shadows tell two renders apart.
TSynthScene SharpSaturn(double tilt_deg, double sunDirection_deg, double phase_deg, bool shadows) {
    TSynthScene s;
    s.Width = 520;
    s.Height = 320;
    s.CenterX = 260.4;
    s.CenterY = 159.7;
    s.EquatorialRadius = 90;
    s.Law = TLimbLaw::Atmosphere;
    s.LimbCoefficient = 0.5;
    s.Rings = true;
    s.RingTilt_deg = tilt_deg;
    s.Flattening = 1 - std::hypot(0.902 * std::cos(tilt_deg * DegreesToRadians),
                                  std::sin(tilt_deg * DegreesToRadians));
    s.EquatorAngle_deg = 12;
    s.SunDirection_deg = sunDirection_deg;
    s.PhaseAngle_deg = phase_deg;
    s.RingShadows = shadows;
    s.BlurSigma = 0;
    s.SkyLevel = s.ReadNoise = s.ShotNoise = 0;
    s.Depth = 16;
    return s;
}

struct TShadowCase {
    std::string Name;
    double Tilt_deg;
    double SunDirection_deg;
};

void PrintTo(const TShadowCase& c, std::ostream* os) {
    *os << c.Name << " (rings open " << c.Tilt_deg << " deg, Sun towards " << c.SunDirection_deg
        << " deg)";
}

// Seen from the Sun the shadows hide behind what casts them: with the Sun behind the observer
// the renders are the same. At a phase the light lost lies on the side away from the Sun.
class SaturnShadows : public testing::TestWithParam<TShadowCase> {};

TEST_P(SaturnShadows, HiddenAtFullPhaseAwayFromTheSunOtherwise) {
    const TShadowCase& c = GetParam();
    const cv::Mat plainFull =
        RenderSyntheticPlanet(SharpSaturn(c.Tilt_deg, c.SunDirection_deg, 0, false));
    const cv::Mat shadowFull =
        RenderSyntheticPlanet(SharpSaturn(c.Tilt_deg, c.SunDirection_deg, 0, true));
    EXPECT_EQ(cv::norm(plainFull, shadowFull, cv::NORM_INF), 0) << "shadows seen at full phase";

    const TSynthScene lit = SharpSaturn(c.Tilt_deg, c.SunDirection_deg, 6, true);
    cv::Mat plain, shadowed;
    RenderSyntheticPlanet(SharpSaturn(c.Tilt_deg, c.SunDirection_deg, 6, false))
        .convertTo(plain, CV_64F);
    RenderSyntheticPlanet(lit).convertTo(shadowed, CV_64F);
    const cv::Mat lost = plain - shadowed;
    double total = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < lost.rows; ++y) {
        for (int x = 0; x < lost.cols; ++x) {
            const double w = lost.at<double>(y, x);
            ASSERT_GE(w, -0.5) << "a shadow brightened pixel (" << x << ", " << y << ")";
            total += w, sumX += w * (x - lit.CenterX), sumY += w * (y - lit.CenterY);
        }
    }
    ASSERT_GT(total, 0) << "no light lost at phase 6";
    const double sun = c.SunDirection_deg * DegreesToRadians;
    const double towardsSun = (sumX * std::cos(sun) + sumY * std::sin(sun)) / total;
    EXPECT_LT(towardsSun, 0) << "the lost light's centroid lies " << towardsSun
                             << " px towards the Sun";
}

INSTANTIATE_TEST_SUITE_P(Rendered, SaturnShadows,
                         testing::Values(TShadowCase{"SunUp", 20, -90},
                                         TShadowCase{"SunDown", 20, 90},
                                         TShadowCase{"SunLeftOpenWide", 27, 175},
                                         TShadowCase{"SunRightHalfOpen", 10, 10}),
                         [](const auto& info) { return info.param.Name; });

} // namespace
