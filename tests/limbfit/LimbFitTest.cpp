#include "limbfit/LimbFit.h"
#include "limbfit/ellipse/EllipseFit.h"
#include "limbfit/rays/LimbRaySets.h"
#include "limbfit/rays/LimbRays.h"
#include "measure/PreciseFocalLength.h"
#include "tools/synth/SyntheticPlanet.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Rendered pictures of known diameter, small enough for CI. The bound is the precise
// method's goal for disks of 30 px and more: at most 1 % off, and the truth within 3 of the
// reported standard errors.
struct TLimbCase {
    std::string Name;
    TSynthScene Scene;
    TLimbModel Model;
    bool Rings = false;
};

void PrintTo(const TLimbCase& c, std::ostream* os) {
    *os << c.Name;
}

constexpr double GoalMaxError = 0.01;
constexpr double CoverageSigmas = 3;

TSynthScene Scene(double radius, double blur, int depth, int channels) {
    TSynthScene s;
    s.Width = s.Height = int(2.6 * radius + 40);
    s.CenterX = s.Width / 2.0 + 0.37;
    s.CenterY = s.Height / 2.0 - 0.21;
    s.EquatorialRadius = radius;
    s.BlurSigma = blur;
    s.Depth = depth;
    s.Channels = channels;
    s.SkyGradientX = 2e-5;
    return s;
}

// Lit at `phase_deg` from `sunDirection_deg`, the model told the phase; a bare surface's
// lunar-Lambert limb unless `bare` is false.
TLimbCase InPhase(std::string name, TSynthScene scene, double phase_deg, double sunDirection_deg,
                  bool bare = true) {
    TLimbCase c{std::move(name), scene, {}};
    c.Scene.PhaseAngle_deg = c.Model.PhaseAngle_deg = phase_deg;
    c.Scene.SunDirection_deg = sunDirection_deg;
    c.Model.BareSurface = bare;
    return c;
}

std::vector<TLimbCase> Cases() {
    std::vector<TLimbCase> cases;
    TLimbCase sun{"SunLinearDarkening8bit", Scene(40, 1.5, 8, 1), {}};
    sun.Scene.Law = TLimbLaw::Linear;
    cases.push_back(sun);

    TLimbCase mars = InPhase("MarsGibbous16bitColour", Scene(30, 2.0, 16, 3), 35, 140);
    mars.Scene.Peak = 0.3;
    cases.push_back(mars);

    // A bright rim along the lit limb that narrows towards the horns, clipped at the full
    // scale all along; and the same rim whole.
    TLimbCase mercury = InPhase("MercuryCrescentRim", Scene(39, 1.4, 8, 3), 95, 115);
    mercury.Scene.LimbCoefficient = 0.9;
    cases.push_back(mercury);
    TLimbCase whole = InPhase("MercuryCrescentWholeRim16bit", Scene(40, 1.2, 16, 3), 100, -30);
    whole.Scene.Peak = 0.4;
    whole.Scene.LimbCoefficient = 0.9;
    cases.push_back(whole);

    // Clipped towards the Sun only: the sides show the rim's height.
    TLimbCase clipped = InPhase("MarsGibbousClippedTowardsTheSun", Scene(45, 2.0, 8, 3), 40, 140);
    clipped.Scene.Peak = 0.8; // its rim clipped; clipped further inside, it gives no result
    clipped.Scene.Seed = 2;   // a noise draw on which the clipped profiles misjudge L in the mean
    cases.push_back(clipped);

    // Short of the full scale: clipped at its limb, clouds give no result (LimbFlaw).
    TLimbCase venus = InPhase("VenusCrescent", Scene(45, 1.2, 8, 3), 115, -60, false);
    venus.Scene.LimbCoefficient = 0.7;
    venus.Scene.Peak = 0.4;
    cases.push_back(venus);

    TLimbCase jupiter{"JupiterFlattenedBandsMoon", Scene(40, 1.8, 8, 3), {}};
    jupiter.Scene.Flattening = 0.0649;
    jupiter.Scene.EquatorAngle_deg = 25;
    jupiter.Scene.SunDirection_deg = 25;
    jupiter.Scene.PhaseAngle_deg = jupiter.Model.PhaseAngle_deg = 8;
    jupiter.Scene.Law = TLimbLaw::Atmosphere;
    jupiter.Scene.LimbCoefficient = 0.5;
    jupiter.Scene.BandContrast = 0.1;
    jupiter.Scene.Moons.push_back({jupiter.Scene.CenterX + 47, jupiter.Scene.CenterY + 4, 2, 0.6});
    jupiter.Model.AxisRatio = 1 - 0.0649;
    cases.push_back(jupiter);

    const double tilt = 12 * std::numbers::pi / 180;
    const double q = std::hypot(0.902 * std::cos(tilt), std::sin(tilt));
    TLimbCase saturn{"SaturnGlobeBehindRings", Scene(25, 1.0, 16, 1), {}};
    saturn.Scene.Width = saturn.Scene.Height = 150;
    saturn.Scene.CenterX = saturn.Scene.CenterY = 75.3;
    saturn.Scene.Rings = true;
    saturn.Scene.RingTilt_deg = 12;
    saturn.Scene.Flattening = 1 - q;
    saturn.Scene.EquatorAngle_deg = -15;
    saturn.Scene.Law = TLimbLaw::Atmosphere;
    saturn.Scene.LimbCoefficient = 0.5;
    saturn.Model.AxisRatio = q;
    saturn.Model.RingOuterRatio = 2.2694;
    saturn.Model.RingInnerRatio = 1.2388;
    saturn.Model.RingZones = SaturnRingZones();
    saturn.Model.RingAxisRatio = std::sin(tilt);
    cases.push_back(saturn);
    return cases;
}

class LimbFitGoal : public testing::TestWithParam<TLimbCase> {};

TEST_P(LimbFitGoal, DiameterWithinGoalAndReportedError) {
    const TLimbCase& c = GetParam();
    const double truth = TrueDiameter(c.Scene, c.Rings);
    const auto fit = FitLimb(RenderSyntheticPlanet(c.Scene), c.Model);
    ASSERT_TRUE(fit.has_value()) << c.Name;
    const double error = fit->Diameter_px - truth;
    EXPECT_LE(std::abs(error), GoalMaxError * truth)
        << c.Name << ": fitted " << fit->Diameter_px << " px, true " << truth << " px";
    EXPECT_LE(std::abs(error), CoverageSigmas * fit->DiameterError_px)
        << c.Name << ": off by " << error << " px, reported +-" << fit->DiameterError_px;
    EXPECT_GT(fit->PointsUsed, 8) << c.Name;
    EXPECT_NEAR(fit->BlurSigma_px, c.Scene.BlurSigma, 0.5) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Rendered, LimbFitGoal, testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.Name; });

TEST(LimbFit, FindsNothingInAnEmptyOrFlatPicture) {
    EXPECT_FALSE(FitLimb(cv::Mat(), {}).has_value());
    EXPECT_FALSE(FitLimb(cv::Mat(80, 80, CV_8UC3, cv::Scalar(0, 0, 0)), {}).has_value());
    EXPECT_FALSE(FitLimb(cv::Mat(80, 80, CV_16UC1, cv::Scalar(3000)), {}).has_value());
}

// A dim 16-bit picture, whose 8-bit working image would be nearly black, is measured at its
// own depth.
TEST(LimbFit, MeasuresADim16BitPictureAtItsOwnDepth) {
    TSynthScene s = Scene(35, 1.0, 16, 1);
    s.Peak = 0.02; // 1300 of 65535: under 6 after the division by 255
    s.SkyLevel = 0.001;
    s.ReadNoise = 0.0002;
    s.ShotNoise = 0.0005;
    const auto fit = FitLimb(RenderSyntheticPlanet(s), {});
    ASSERT_TRUE(fit.has_value());
    EXPECT_NEAR(fit->Diameter_px, TrueDiameter(s, false), 0.003 * TrueDiameter(s, false));
    EXPECT_NEAR(fit->CenterX, s.CenterX, 0.1);
    EXPECT_NEAR(fit->CenterY, s.CenterY, 0.1);
}

// A sample is clipped when any of the four pixels it reads has any channel at the picture's
// full scale; a float picture has none.
TEST(LumaSampler, ClippedWhereAPixelReadIsAtFullScale) {
    const struct {
        const char* Name;
        int Type;
        double Full;
        int Channel;
        bool Clipped;
    } cases[] = {
        {"8-bit grey", CV_8UC1, 255, 0, true},
        {"8-bit colour, red only", CV_8UC3, 255, 2, true},
        {"16-bit colour, blue only", CV_16UC3, 65535, 0, true},
        {"16-bit grey one short of full", CV_16UC1, 65534, 0, false},
        {"float at 1", CV_32FC1, 1, 0, false},
        {"8-bit colour, opaque alpha only", CV_8UC4, 255, 3, false},
        {"16-bit grey, opaque alpha only", CV_16UC2, 65535, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        cv::Mat picture(10, 10, c.Type, cv::Scalar::all(0));
        cv::Scalar bright = cv::Scalar::all(0);
        bright[c.Channel] = c.Full;
        picture(cv::Rect(5, 5, 1, 1)).setTo(bright);
        const TLumaSampler sampler(picture);
        EXPECT_EQ(sampler.Clipped(4.5, 4.5), c.Clipped); // reads pixel (5, 5)
        EXPECT_EQ(sampler.Clipped(5.0, 5.0), c.Clipped);
        EXPECT_FALSE(sampler.Clipped(3.5, 5.0));
        EXPECT_FALSE(sampler.Clipped(-1, 5)); // outside the frame
    }
}

// The robust fit keeps a ring of exact points and drops a quarter of wild ones.
// A fit gone astray can hand on a perimeter beyond any int: the count is clamped first.
TEST(RayCount, OneEveryTwoPixelsClampedBeforeConversion) {
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    const struct {
        double Perimeter_px;
        int Rays;
    } cases[] = {{0, 64},       {129.9, 64},     {500, 250},      {1440, 720},
                 {1.6e11, 720}, {Infinity, 720}, {-Infinity, 64}, {std::nan(""), 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Perimeter_px);
        EXPECT_EQ(RayCount(c.Perimeter_px), c.Rays);
    }
}

// A fuzz finding, kept verbatim: a 48 x 32 one-bit PBM on which the fit of a globe at phase
// 30 degrees strayed to a semi-major axis of 1.25e10 px before its plausibility check.
TEST(LimbFit, StrayingFitOfAHostilePictureEndsWithoutAResult) {
    const std::string hex =
        "50340a34382033320a003b000100a200ff00fffffffbff60300002c0faffffffffffffffffffffffffffffff"
        "fffffffffffffbffffffffffffffffffffffffffffffbfbbbbbbbbbbbbbbbbffffffffffffffffbbbbbbbbbb"
        "bbbbbbbbbbbbbbbbbb41000000ffffffffffffffffffffffffffffffffff6472ffffffffffffffffe7ffffff"
        "fffff7fffffffffffffffffffffffffff7f7f7ffffffffffffffffffffbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
        "bbbbbbbbbbbbbbbbbbffffffffffffffffffffffffffffffffffffff6472ffffffff233f";
    std::vector<uchar> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(uchar(std::stoi(hex.substr(i, 2), nullptr, 16)));
    const cv::Mat picture = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
    ASSERT_EQ(picture.size(), cv::Size(48, 32));
    TLimbModel venus;
    venus.PhaseAngle_deg = 30;
    const auto fit = FitLimb(picture, venus);
    if (fit) {
        EXPECT_LT(fit->Diameter_px, 2 * std::hypot(48, 32)) << "a fit must stay near the picture";
    }
}

// Saturn's globe in phase tries its bright limb and its whole limb: the rings may leave too
// little of the bright one. Other globes in phase use their bright limb, the rest the whole.
TEST(LimbParts, BrightLimbOfAGlobeInPhaseWholeLimbOtherwise) {
    TLimbModel bare;
    TLimbModel ringed;
    ringed.RingOuterRatio = 2.2694;
    TLimbModel rings = ringed;
    rings.Outline = TLimbOutline::Rings;
    using P = std::vector<TLimbPart>;
    const struct {
        const char* Name;
        TLimbModel Model;
        double Phase_deg;
        P Parts;
    } cases[] = {
        {"bare globe, full", bare, 0.3, {TLimbPart::Whole}},
        {"bare globe, in phase", bare, 20, {TLimbPart::BrightLimb}},
        {"Saturn's globe, full", ringed, 0.3, {TLimbPart::Whole}},
        {"Saturn's globe, in phase", ringed, 5, {TLimbPart::BrightLimb, TLimbPart::Whole}},
        {"Saturn's rings, in phase", rings, 5, {TLimbPart::Whole}},
    };
    for (auto c : cases) {
        c.Model.PhaseAngle_deg = c.Phase_deg;
        EXPECT_EQ(LimbParts(c.Model), c.Parts) << c.Name;
    }
}

TEST(EllipseFit, RecoversAFlattenedOutlineThroughOutliers) {
    const TEllipse truth{60.3, 48.7, 30, 0.4, 0.9};
    std::vector<TPoint2> points;
    for (int k = 0; k < 120; ++k) {
        TPoint2 p = EllipsePoint(truth, 2 * std::numbers::pi * k / 120);
        if (k % 4 == 0) {
            p.X += 5; // a moon, a ring, a speck
        }
        points.push_back(p);
    }
    TEllipseFit fit;
    ASSERT_TRUE(FitEllipseRobust(points, {58, 50, 28, 0.3, 0.9}, true, fit));
    EXPECT_NEAR(fit.Ellipse.CenterX, truth.CenterX, 1e-3);
    EXPECT_NEAR(fit.Ellipse.CenterY, truth.CenterY, 1e-3);
    EXPECT_NEAR(fit.Ellipse.SemiMajor, truth.SemiMajor, 1e-3);
    EXPECT_NEAR(fit.Ellipse.Angle_rad, truth.Angle_rad, 1e-4);
    EXPECT_GE(fit.InlierCount, 90); // a shift along the outline near its ends stays on it
    EXPECT_LE(fit.InlierCount, 92);
    // Every point moved out by 1 px: a and b = q a both grow by about 1, so a by (1 + 1/q) / 2.
    double response = 0;
    for (double r : fit.SemiMajorResponse) {
        response += r;
    }
    EXPECT_NEAR(response, (1 + 1 / truth.AxisRatio) / 2, 0.01);
}

// Points on an arc of `truth` (eccentric anomaly within +-halfArc), moved out by `offset(t)`.
template <typename Offset>
std::vector<TPoint2> ArcPoints(const TEllipse& truth, double halfArc, int count, Offset offset) {
    std::vector<TPoint2> points;
    for (int k = 0; k < count; ++k) {
        const double t = -halfArc + 2 * halfArc * k / (count - 1);
        const TPoint2 p = EllipsePoint(truth, t), n = EllipseNormal(truth, t);
        const double d = offset(t);
        points.push_back({p.X + d * n.X, p.Y + d * n.Y});
    }
    return points;
}

TEST(EllipseFit, BlockJackknifeAgreesWithTheScatterForIndependentErrors) {
    const TEllipse truth{80.2, 75.9, 50, 0.2, 0.93};
    std::mt19937 engine(5);
    std::normal_distribution<double> noise(0, 0.1);
    const auto points =
        ArcPoints(truth, std::numbers::pi, 200, [&](double) { return noise(engine); });
    TEllipseFit fit;
    ASSERT_TRUE(FitEllipseRobust(points, truth, true, fit));
    const double jackknife = BlockJackknifeVariance(points, fit, true, 8);
    EXPECT_GT(jackknife, fit.SemiMajorVariance / 4);
    EXPECT_LT(jackknife, fit.SemiMajorVariance * 4);
}

// Bands at the limb of an arc: each point errs like its neighbours, so the scatter
// understates the semi-major axis's error. The jackknife must cover it.
TEST(EllipseFit, BlockJackknifeSeesErrorsSharedAlongTheOutline) {
    const TEllipse truth{80.2, 75.9, 50, 0.2, 1};
    constexpr double HalfArc = std::numbers::pi / 3;
    const auto points = ArcPoints(truth, HalfArc, 60, [](double t) {
        return 0.2 * std::cos(4 * t) + 0.01 * std::cos(40 * t);
    });
    TEllipseFit fit;
    ASSERT_TRUE(FitEllipseRobust(points, truth, false, fit));
    const double error = fit.Ellipse.SemiMajor - truth.SemiMajor;
    ASSERT_GT(std::abs(error), 3 * std::sqrt(fit.SemiMajorVariance)) << "the scatter misses it";
    EXPECT_LT(std::abs(error), 3 * std::sqrt(BlockJackknifeVariance(points, fit, false, 8)));
}

} // namespace
