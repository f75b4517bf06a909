// The independent renderer draws the body it is told: its true size, flattening and
// orientation, whatever the blur, and the same pixels on any number of threads.
#include "LightMoments.h"
#include "tools/independent/IndependentRender.h"
#include "tools/independent/IndependentScenes.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180;
// Jupiter's and Saturn's polar over equatorial radius (IAU WGCCRE 2015).
constexpr double JupiterShape = 66854.0 / 71492.0;
constexpr double SaturnShape = 54364.0 / 60268.0;

struct TShapeCase {
    const char* Name;
    double Radius_px, PolarRatio, Tilt_deg, PoleAngle_deg;
};

const TShapeCase ShapeCases[] = {
    {"small round disk", 15, 1, 0, 0},
    {"Jupiter, pole turned", 240, JupiterShape, 3, 33},
    {"Saturn tilted", 120, SaturnShape, 24, -71},
};

// The outline's minor over major axis of a spheroid seen from the sub-observer latitude.
double OutlineRatio(const TShapeCase& c) {
    return std::hypot(std::sin(c.Tilt_deg * DegreesToRadians),
                      c.PolarRatio * std::cos(c.Tilt_deg * DegreesToRadians));
}

TEST(IndependentShape, UniformGlobesHaveTheirTrueSizeShapeAndAngle) {
    for (const TShapeCase& c : ShapeCases) {
        SCOPED_TRACE(c.Name);
        const TIndependentScene s =
            UniformGlobe(c.Radius_px, c.PolarRatio, c.Tilt_deg, c.PoleAngle_deg);
        const TLightMoments m = MomentsOf(ObservedLight(s, false)[0]);
        const double ratio = OutlineRatio(c);
        // The area a uniform outline covers gives its equator to a small part of a pixel.
        const double fluxRadius = std::sqrt(m.Flux / (std::numbers::pi * ratio));
        EXPECT_NEAR(fluxRadius / c.Radius_px, 1, 1e-4);
        EXPECT_NEAR(2 * fluxRadius, TrueEquatorialDiameter_px(s.Body), 2e-4 * c.Radius_px);
        EXPECT_NEAR(m.Major / c.Radius_px, 1, 2e-4);
        EXPECT_NEAR(m.Minor / m.Major, ratio, 2e-4);
        if (ratio < 0.999) {
            // The equator lies across the pole: the pole angle counts from up, clockwise.
            const double expected = std::remainder(c.PoleAngle_deg, 180);
            EXPECT_NEAR(std::remainder(m.MajorAngle_deg - expected, 180), 0, 0.05);
        }
    }
}

TEST(IndependentShape, SeeingAndDiffractionKeepTheLight) {
    TIndependentScene s = UniformGlobe(80, JupiterShape, 0, 10, 70);
    s.Optics = {0.1, 250, 0.3, 2.8}; // 0.45" lambda/D at 0.1"/px: 4.5 px, obstructed
    s.Channels[0].SeeingFwhm_px = 3;
    const double sharp = cv::sum(ObservedLight(s, false)[0])[0];
    const cv::Mat blurred = ObservedLight(s, true)[0];
    EXPECT_NEAR(cv::sum(blurred)[0] / sharp, 1, 2e-3);
    // The blur moves no light out of the outline's centre.
    const TLightMoments m = MomentsOf(blurred);
    EXPECT_GT(m.Major, 80);
}

TEST(IndependentShape, SamePixelsOnAnyNumberOfThreads) {
    const TIndependentCase c = IndependentCases(7)[92]; // a Saturn with its rings
    const cv::Mat many = RenderIndependent(c.Scene);
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const cv::Mat one = RenderIndependent(c.Scene);
    cv::setNumThreads(threads);
    EXPECT_EQ(cv::norm(many, one, cv::NORM_INF), 0);
    TIndependentScene other = c.Scene;
    other.Camera.Seed += 1;
    EXPECT_GT(cv::norm(many, RenderIndependent(other), cv::NORM_INF), 0);
}

TEST(IndependentShape, TheSetSpreadsEveryCategoryOverSizes) {
    std::map<std::string, int> perCategory;
    double smallest = INFINITY, largest = 0;
    for (const TIndependentCase& c : IndependentCases(20240611)) {
        ++perCategory[c.Category];
        smallest = std::min(smallest, c.Truth_px);
        largest = std::max(largest, c.Truth_px);
        EXPECT_NEAR(c.Scene.Optics.Scale_arcsecPerPx * TrueEquatorialDiameter_px(c.Scene.Body),
                    c.EquatorialDiameter_arcsec, 1e-9)
            << c.Category;
        EXPECT_LE(c.Truth_px,
                  std::max(c.Scene.Width, c.Scene.Height) * (c.Category == "Sun" ? 2 : 1))
            << c.Category;
    }
    EXPECT_EQ(perCategory.size(), 7u);
    for (const auto& [category, count] : perCategory) {
        EXPECT_EQ(count, IndependentCasesPerCategory) << category;
    }
    EXPECT_GE(smallest, 30);
    EXPECT_LT(smallest, 45);
    EXPECT_GT(largest, 1000);
}

} // namespace
