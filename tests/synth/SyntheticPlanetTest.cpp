#include "tools/synth/SyntheticPlanet.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

// The renderer's truth: a uniform disk (Lommel-Seeliger, L = 1, full phase) without blur,
// sky or noise holds pi a b of light, to the 8 x 8 sub-sampling of its edge pixels.
TEST(SyntheticPlanet, UniformDiskHoldsItsArea) {
    TSynthScene s;
    s.Width = s.Height = 120;
    s.CenterX = 60.3;
    s.CenterY = 59.8;
    s.EquatorialRadius = 40;
    s.Flattening = 0.1;
    s.LimbCoefficient = 1;
    s.Peak = 0.5;
    s.BlurSigma = 0;
    s.SkyLevel = s.ReadNoise = s.ShotNoise = 0;
    s.Depth = 16;
    const cv::Mat picture = RenderSyntheticPlanet(s);
    const double light = cv::sum(picture)[0] / 65535.0 / s.Peak;
    const double area = std::numbers::pi * 40 * 40 * 0.9;
    EXPECT_NEAR(light, area, 0.002 * area);
    EXPECT_DOUBLE_EQ(TrueDiameter(s, false), 80);
    EXPECT_DOUBLE_EQ(TrueDiameter(s, true), 80 * s.RingOuterRatio);
}

TEST(SyntheticPlanet, SameSceneSamePixels) {
    TSynthScene s;
    s.Channels = 3;
    const cv::Mat a = RenderSyntheticPlanet(s);
    const cv::Mat b = RenderSyntheticPlanet(s);
    EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0);
    s.Seed = 2;
    EXPECT_GT(cv::norm(a, RenderSyntheticPlanet(s), cv::NORM_INF), 0);
    EXPECT_EQ(a.type(), CV_8UC3);
}

// Seeing and haze move light without losing it; dispersion moves blue and red apart along
// its angle by twice its shift.
TEST(SyntheticPlanet, FlawsMoveLightWithoutLosingIt) {
    TSynthScene s;
    s.Width = s.Height = 160;
    s.CenterX = s.CenterY = 80;
    s.EquatorialRadius = 30;
    s.LimbCoefficient = 1;
    s.Peak = 0.5;
    s.SkyLevel = s.ReadNoise = s.ShotNoise = 0;
    s.Depth = 16;
    const double gaussian = cv::sum(RenderSyntheticPlanet(s))[0];
    TSynthScene moffat = s;
    moffat.MoffatBeta = 2.5;
    moffat.BlurSigma = 2;
    moffat.GlowShare = 0.1;
    moffat.GlowSigma = 8;
    EXPECT_NEAR(cv::sum(RenderSyntheticPlanet(moffat))[0], gaussian, 0.002 * gaussian);

    TSynthScene dispersed = s;
    dispersed.Channels = 3;
    dispersed.DispersionShift_px = 1.5;
    dispersed.DispersionAngle_deg = 0;
    std::vector<cv::Mat> channels;
    cv::split(RenderSyntheticPlanet(dispersed), channels);
    const cv::Moments blue = cv::moments(channels[0]), red = cv::moments(channels[2]);
    EXPECT_NEAR(red.m10 / red.m00 - blue.m10 / blue.m00, 3.0, 0.02);
    EXPECT_NEAR(red.m01 / red.m00 - blue.m01 / blue.m00, 0.0, 0.02);
}

// A one-sensor camera and a JPEG file lose detail, not light: each colour keeps its own
// brightness (a mosaic read in the wrong order would swap the red and blue tints, 25 % apart),
// but for the few per cent JPEG's coarser colour takes; JPEG touches 8-bit pictures only.
TEST(SyntheticPlanet, RecorderKeepsEachColoursLight) {
    TSynthScene s;
    s.Width = s.Height = 160;
    s.CenterX = s.CenterY = 80.3;
    s.EquatorialRadius = 40;
    s.Channels = 3;
    s.Peak = 0.6;
    s.ReadNoise = s.ShotNoise = 0;
    const cv::Scalar plain = cv::sum(RenderSyntheticPlanet(s));
    const double plainTotal = plain[0] + plain[1] + plain[2];
    struct TRecorder {
        const char* Name;
        bool Bayer;
        int JpegQuality;
        double ColourTolerance;
    };
    for (const auto& [name, bayer, quality, tolerance] : {TRecorder{"bayer", true, 0, 0.01},
                                                          {"jpeg", false, 75, 0.05},
                                                          {"bayer+jpeg", true, 90, 0.05}}) {
        SCOPED_TRACE(name);
        TSynthScene recorded = s;
        recorded.Bayer = bayer;
        recorded.JpegQuality = quality;
        const cv::Mat picture = RenderSyntheticPlanet(recorded);
        ASSERT_EQ(picture.type(), CV_8UC3);
        EXPECT_GT(cv::norm(picture, RenderSyntheticPlanet(s), cv::NORM_INF), 0);
        const cv::Scalar sum = cv::sum(picture);
        EXPECT_NEAR(sum[0] + sum[1] + sum[2], plainTotal, 0.01 * plainTotal);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(sum[c], plain[c], tolerance * plain[c]) << "channel " << c;
        }
    }
    s.Depth = 16;
    TSynthScene deep = s;
    deep.JpegQuality = 75;
    EXPECT_EQ(cv::norm(RenderSyntheticPlanet(deep), RenderSyntheticPlanet(s), cv::NORM_INF), 0);
}

// A noise-free disk of even brightness (Lommel-Seeliger at full phase), no blur: each pixel is
// the surface's light, so features show unmixed.
TSynthScene PlainDisk(double radius) {
    TSynthScene s;
    s.Width = s.Height = int(2 * radius + 20);
    s.CenterX = s.CenterY = s.Width / 2.0;
    s.EquatorialRadius = radius;
    s.LimbCoefficient = 1;
    s.Peak = 0.5;
    s.BlurSigma = 0;
    s.SkyLevel = s.ReadNoise = s.ShotNoise = 0;
    s.Depth = 16;
    return s;
}

double Ratio(const cv::Mat& a, const cv::Mat& b, double x, double y) {
    const cv::Point p(int(std::lround(x)), int(std::lround(y)));
    return double(a.at<std::uint16_t>(p)) / b.at<std::uint16_t>(p);
}

// A spot lies where the sphere puts it: its latitude and longitude seen from a sub-observer
// latitude (the pole's tilt), turned with the equator's angle on the screen. Its middle takes
// its contrast, the point opposite the disk's centre none, and light beyond its edge is kept.
TEST(SyntheticPlanet, SpotDarkensOrBrightensWhereTheSpherePutsIt) {
    struct TSpotCase {
        const char* Name;
        double Longitude_deg, Latitude_deg, Tilt_deg, EquatorAngle_deg, Contrast;
        double ExpectedX, ExpectedY; // from the centre, in radii: by hand from the sphere
    };
    const double c30 = std::cos(std::numbers::pi / 6);
    const TSpotCase cases[] = {
        {"south-west", -30, -30, 0, 0, -0.3, -c30 / 2, 0.5},
        {"east", 30, 0, 0, 0, -0.4, 0.5, 0},
        {"north", 0, 30, 0, 0, 0.5, 0, -0.5},
        {"cap tilted towards us", 0, 90, 30, 0, 0.6, 0, -c30},
        {"equator turned upright", 30, 0, 0, 90, -0.25, 0, 0.5},
        {"south, tilted away", 0, -60, -30, 0, -0.35, 0, 0.5},
    };
    const TSynthScene plain = PlainDisk(100);
    const cv::Mat reference = RenderSyntheticPlanet(plain);
    for (const TSpotCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSynthScene s = plain;
        s.EquatorAngle_deg = c.EquatorAngle_deg;
        s.Features.PoleTilt_deg = c.Tilt_deg;
        s.Features.Spots.push_back({c.Longitude_deg, c.Latitude_deg, 8, 8, c.Contrast});
        const cv::Mat picture = RenderSyntheticPlanet(s);
        const double x = s.CenterX + c.ExpectedX * 100, y = s.CenterY + c.ExpectedY * 100;
        EXPECT_NEAR(Ratio(picture, reference, x, y), 1 + c.Contrast, 0.005)
            << "at (" << x << ", " << y << ")";
        EXPECT_NEAR(Ratio(picture, reference, 2 * s.CenterX - x, 2 * s.CenterY - y), 1, 1e-4);
        // 8 degrees of arc are at most 14 px on a 100 px radius: past 20 px nothing changes.
        cv::Mat far(picture.size(), CV_8U, cv::Scalar(255));
        cv::circle(far, cv::Point(int(x), int(y)), 20, cv::Scalar(0), cv::FILLED);
        EXPECT_EQ(cv::norm(picture, reference, cv::NORM_INF, far), 0);
    }
}

// A spot of 10 degrees foreshortens towards the limb as the cosine of its distance from the
// disk's centre: at 60 degrees of longitude it covers half the pixels it covers at the centre.
TEST(SyntheticPlanet, SpotForeshortensTowardsTheLimb) {
    const TSynthScene plain = PlainDisk(150);
    const cv::Mat reference = RenderSyntheticPlanet(plain);
    const auto darkened = [&](double longitude_deg) {
        TSynthScene s = plain;
        s.Features.Spots.push_back({longitude_deg, 0, 10, 10, -0.5});
        cv::Mat changed;
        cv::compare(RenderSyntheticPlanet(s), reference, changed, cv::CMP_NE);
        return double(cv::countNonZero(changed));
    };
    EXPECT_NEAR(darkened(60) / darkened(0), 0.5, 0.05);
}

// Pixels' worth of light missing from the picture within `reach` of `centre`.
double PixelsOfLightMissing(const cv::Mat& picture, const cv::Mat& reference, cv::Point centre,
                            int reach) {
    double missing = 0;
    for (int y = centre.y - reach; y <= centre.y + reach; ++y) {
        for (int x = centre.x - reach; x <= centre.x + reach; ++x) {
            const double plain = reference.at<std::uint16_t>(y, x);
            if (plain > 0) {
                missing += 1 - picture.at<std::uint16_t>(y, x) / plain;
            }
        }
    }
    return missing;
}

// A moon in transit, its shadow placed on the sphere and the moon towards the Sun from it at
// its orbit's distance: the shadow is black and covers the moon's cross-section foreshortened
// as the surface turns from the observer (w) and from the Sun (n.s); the moon shows its light
// times the globe's behind it (off the disk, the disk centre's); all else is kept.
TEST(SyntheticPlanet, TransitShadowIsBlackAndMoonKeepsItsLight) {
    struct TTransitCase {
        const char* Name;
        double ShadowU, ShadowV, Brightness;
    };
    const TTransitCase cases[] = {{"mid-disk, moon on the disk", -0.3, 0.1, 1.2},
                                  {"near the limb, moon off it", 0.85, -0.2, 0.7}};
    constexpr double Radius = 100, MoonRadius = 0.08, Orbit = 6, Phase_deg = 4, Sun_deg = 30;
    TSynthScene plain = PlainDisk(Radius);
    plain.Width = plain.Height = 300;
    plain.CenterX = plain.CenterY = 150;
    plain.PhaseAngle_deg = Phase_deg;
    plain.SunDirection_deg = Sun_deg;
    const cv::Mat reference = RenderSyntheticPlanet(plain);
    const double phase = Phase_deg * std::numbers::pi / 180, sun = Sun_deg * std::numbers::pi / 180;
    const double sunU = std::sin(phase) * std::cos(sun), sunV = std::sin(phase) * std::sin(sun);
    const double sunW = std::cos(phase);
    for (const TTransitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const double w = std::sqrt(1 - c.ShadowU * c.ShadowU - c.ShadowV * c.ShadowV);
        const double t = (Orbit - w) / sunW; // along the Sun's ray to the moon's orbit
        TSynthScene s = plain;
        s.Features.Transits.push_back(
            {c.ShadowU + t * sunU, c.ShadowV + t * sunV, Orbit, MoonRadius, c.Brightness});
        const cv::Mat picture = RenderSyntheticPlanet(s);
        const cv::Point shadow(int(std::lround(150 + Radius * c.ShadowU)),
                               int(std::lround(150 + Radius * c.ShadowV)));
        EXPECT_EQ(picture.at<std::uint16_t>(shadow), 0) << "shadow at " << shadow;
        const double cosSun = c.ShadowU * sunU + c.ShadowV * sunV + w * sunW;
        const double area = std::numbers::pi * std::pow(MoonRadius * Radius, 2) * w / cosSun;
        const int reach = int(MoonRadius * Radius / w) + 3;
        EXPECT_NEAR(PixelsOfLightMissing(picture, reference, shadow, reach), area, 0.02 * area);

        const TSynthTransit& moon = s.Features.Transits[0];
        const cv::Point centre(int(std::lround(150 + Radius * moon.U)),
                               int(std::lround(150 + Radius * moon.V)));
        const bool onDisk = std::hypot(moon.U, moon.V) < 1;
        const double behind = reference.at<std::uint16_t>(onDisk ? centre : cv::Point(150, 150));
        // Within the globe's light change across the moon's central pixel.
        EXPECT_NEAR(picture.at<std::uint16_t>(centre), c.Brightness * behind, 1e-3 * behind)
            << "moon at " << centre;
        cv::Mat elsewhere(picture.size(), CV_8U, cv::Scalar(255));
        cv::circle(elsewhere, shadow, reach, cv::Scalar(0), cv::FILLED);
        cv::circle(elsewhere, centre, reach, cv::Scalar(0), cv::FILLED);
        EXPECT_EQ(cv::norm(picture, reference, cv::NORM_INF, elsewhere), 0);
    }
}

} // namespace
