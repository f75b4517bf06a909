#include "limbfit/edge/EdgeModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Step_px = 0.25;
constexpr double Sky = 0.02;
constexpr double Unclipped = std::numeric_limits<double>::infinity();
constexpr double MinnaertRimCap = 2; // times the disk's centre

struct TLighting {
    const char* Name;
    double Phase_deg;
    double Lambert; // L
    double Radius_px;
    double Sigma_px;
    double Minnaert = 0; // k of Minnaert's law mu0^k mu^(k - 1) instead of lunar-Lambert's
};

// Lunar-Lambert brightness `inward` pixels inside the limb of a sphere, along a profile at
// cos(angle to the Sun) `sunSide`.
double LunarLambert(const TLighting& l, double sunSide, double inward) {
    if (inward < 0) {
        return 0;
    }
    const double phase = l.Phase_deg * Pi / 180;
    const double rho = std::max(0.0, 1 - inward / l.Radius_px);
    const double mu = std::sqrt(1 - rho * rho);
    const double mu0 = rho * std::sin(phase) * sunSide + mu * std::cos(phase);
    if (mu0 <= 0) {
        return 0;
    }
    if (l.Minnaert > 0) { // its rim, unbounded at the limb, stays finite on a real surface
        return std::min(MinnaertRimCap,
                        std::pow(mu0, l.Minnaert) * std::pow(std::max(mu, 1e-9), l.Minnaert - 1));
    }
    return (1 - l.Lambert) * mu0 + l.Lambert * 2 * mu0 / (mu0 + mu);
}

// Profiles across the limb (outward positive, the limb at `limb`), blurred by a Gaussian,
// on rays within 60 degrees of the Sun; brightness above `full` is cut off there.
struct TProfiles {
    std::vector<std::vector<double>> Values;
    TBareSurface Bare;
};

TProfiles Profiles(const TLighting& l, double start, double end, double limb, double full) {
    TProfiles p;
    p.Bare.Radius_px = l.Radius_px;
    p.Bare.PhaseAngle_rad = l.Phase_deg * Pi / 180;
    for (int ray = -20; ray <= 20; ++ray) {
        const double sunSide = std::cos(ray * Pi / 60);
        std::vector<double> values;
        std::vector<bool> clipped;
        for (double x = start; x <= end; x += Step_px) {
            double sum = 0, weight = 0;
            for (double z = -6; z <= 6; z += 0.01) {
                const double g = std::exp(-0.5 * z * z);
                sum += g * LunarLambert(l, sunSide, limb - x - z * l.Sigma_px);
                weight += g;
            }
            const double value = Sky + sum / weight;
            values.push_back(std::min(value, full));
            clipped.push_back(value >= full);
        }
        p.Values.push_back(values);
        p.Bare.SunSides.push_back(sunSide);
        p.Bare.Clipped.push_back(clipped);
    }
    return p;
}

// The limb, the blur and L of ideal profiles, whole and with their rim cut off.
TEST(EdgeModel, BareSurfaceLimbBlurAndLambertShare) {
    const TLighting cases[] = {
        {"Mars nearly full", 5, 0.6, 40, 2.0},
        {"Mars gibbous", 40, 0.6, 60, 1.5},
        {"Mercury half", 90, 0.9, 50, 1.0},
        {"Mercury crescent", 120, 0.9, 40, 2.5},
    };
    constexpr double Limb = 0.3;
    for (const TLighting& l : cases) {
        for (const double full : {Unclipped, 1.2}) {
            SCOPED_TRACE(testing::Message() << l.Name << ", cut off at " << full);
            const TProfiles p = Profiles(l, -12, 8, Limb, full);
            const auto edge = FitEdgeModel(p.Values, -12, Step_px, &p.Bare);
            ASSERT_TRUE(edge.has_value());
            EXPECT_NEAR(edge->Offset_px, Limb, 0.03);
            EXPECT_NEAR(edge->Sigma_px, l.Sigma_px, 0.03);
            EXPECT_NEAR(edge->LambertShare, l.Lambert, 0.05);
        }
    }
}

// A rim cut off at the full scale, read as clouds, passes for a sharper blur and a limb
// further out.
TEST(EdgeModel, ClippedRimReadAsCloudsNarrowsTheBlur) {
    const TLighting crescent{"Mercury crescent", 95, 0.9, 40, 1.5};
    const TProfiles p = Profiles(crescent, -8, 8, 0, 1.2);
    const auto clouds = FitEdgeModel(p.Values, -8, Step_px);
    const auto bare = FitEdgeModel(p.Values, -8, Step_px, &p.Bare);
    ASSERT_TRUE(clouds && bare);
    EXPECT_LT(clouds->Sigma_px, crescent.Sigma_px - 0.1);
    EXPECT_GT(clouds->Offset_px, 0.2);
    EXPECT_NEAR(bare->Sigma_px, crescent.Sigma_px, 0.03);
    EXPECT_NEAR(bare->Offset_px, 0, 0.03);
}

// Minnaert's law, which the rocky planets follow in some colours and dust, is learnt from the
// profiles: its exponent and the limb it puts, where lunar-Lambert's law misplaces the limb.
TEST(EdgeModel, BareSurfaceMinnaertExponentAndLimb) {
    const TLighting cases[] = {
        {"Mars gibbous, dusty", 40, 0, 60, 1.5, 0.72},
        {"Mars nearly full, red", 10, 0, 45, 2.0, 0.9},
        {"Mercury gibbous, flat", 60, 0, 50, 1.0, 0.6},
    };
    constexpr double Limb = -0.2;
    for (const TLighting& l : cases) {
        SCOPED_TRACE(l.Name);
        const TProfiles p = Profiles(l, -12, 8, Limb, Unclipped);
        const auto edge = FitEdgeModel(p.Values, -12, Step_px, &p.Bare);
        ASSERT_TRUE(edge.has_value());
        EXPECT_NEAR(edge->Minnaert.Exponent, l.Minnaert, 0.03);
        // The rim's finite top, which the law lacks, moves the limb by up to a tenth of a pixel
        // where the light falls obliquely.
        EXPECT_NEAR(edge->Minnaert.Offset_px, Limb, 0.1);
        EXPECT_NEAR(edge->Minnaert.Sigma_px, l.Sigma_px, 0.05);
    }
}

} // namespace
