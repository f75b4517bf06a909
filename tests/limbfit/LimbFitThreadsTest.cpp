#include "limbfit/LimbFit.h"
#include "support/DiskScene.h"
#include "tools/synth/SyntheticPlanet.h"

#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>

#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The limb fit shares its rays, profiles, blur rows and limb laws out among the cores, each
// result in its own slot: the fit must not depend on how many threads ran it. Each picture
// takes another of the shared paths: the general limb model with its column table, a bare
// surface's shapes and both its laws, clipped samples as lower bounds, a colour clipped in
// one channel.
struct TThreadsCase {
    std::string Name;
    TSynthScene Scene;
    TLimbModel Model;
};

void PrintTo(const TThreadsCase& c, std::ostream* os) {
    *os << c.Name;
}

constexpr int ManyThreads = 8; // more than the cores of a small machine: the items interleave

TSynthScene Scene(double radius, double blur) {
    return OffGridDiskScene(radius, blur, 16, 3);
}

TThreadsCase Mars(std::string name, double phase_deg) {
    TThreadsCase c{std::move(name), Scene(80, 1.6), {}};
    c.Scene.Law = TLimbLaw::LunarLambert;
    c.Scene.PhaseAngle_deg = c.Model.PhaseAngle_deg = phase_deg;
    c.Scene.SunDirection_deg = 35;
    c.Scene.Peak = 0.5;
    c.Model.BareSurface = true;
    return c;
}

std::vector<TThreadsCase> Cases() {
    std::vector<TThreadsCase> cases;
    TThreadsCase sun{"Sun", Scene(150, 2.0), {}};
    sun.Scene.Law = TLimbLaw::Linear;
    cases.push_back(sun);
    TThreadsCase jupiter{"JupiterBanded", Scene(90, 1.5), {}};
    jupiter.Scene.Law = TLimbLaw::Atmosphere;
    jupiter.Scene.LimbCoefficient = 0.5;
    jupiter.Scene.Flattening = 0.0649;
    jupiter.Scene.BandContrast = 0.1;
    jupiter.Scene.EquatorAngle_deg = -20;
    jupiter.Model.AxisRatio = 1 - 0.0649;
    cases.push_back(jupiter);
    cases.push_back(Mars("MarsLunarLambert", 40));
    TThreadsCase minnaert = Mars("MarsMinnaertDust", 25);
    minnaert.Scene.Law = TLimbLaw::Minnaert;
    minnaert.Scene.LimbCoefficient = 0.72;
    cases.push_back(minnaert);
    TThreadsCase rim = Mars("MarsRimClipped", 30);
    rim.Scene.Peak = 0.8;
    cases.push_back(rim);
    TThreadsCase overexposed{"JupiterOverexposed", jupiter.Scene, jupiter.Model};
    overexposed.Scene.Peak = 3;
    cases.push_back(overexposed);
    return cases;
}

class LimbFitThreads : public testing::TestWithParam<TThreadsCase> {
protected:
    void TearDown() override { cv::setNumThreads(-1); }
};

struct TOutcome {
    std::optional<TLimbFit> Fit;
    TLimbNoFit Why = TLimbNoFit::NoBody;
};

TOutcome FitOn(int threads, const cv::Mat& picture, const TLimbModel& model) {
    cv::setNumThreads(threads);
    TOutcome outcome;
    outcome.Fit = FitLimb(picture, model, &outcome.Why);
    return outcome;
}

TEST_P(LimbFitThreads, SameFitOnOneThreadAsOnMany) {
    const TThreadsCase& c = GetParam();
    const cv::Mat picture = RenderSyntheticPlanet(c.Scene);
    const TOutcome one = FitOn(1, picture, c.Model);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + " on " + std::to_string(ManyThreads));
        const TOutcome many = FitOn(ManyThreads, picture, c.Model);
        ASSERT_EQ(one.Fit.has_value(), many.Fit.has_value()) << c.Name;
        if (!one.Fit) {
            EXPECT_EQ(one.Why, many.Why) << c.Name << ": no result, reasons differ";
            continue;
        }
        const TLimbFit& a = *one.Fit;
        const TLimbFit& b = *many.Fit;
        const struct {
            const char* Field;
            double One, Many;
        } fields[] = {{"diameter", a.Diameter_px, b.Diameter_px},
                      {"its error", a.DiameterError_px, b.DiameterError_px},
                      {"centre x", a.CenterX, b.CenterX},
                      {"centre y", a.CenterY, b.CenterY},
                      {"angle", a.Angle_deg, b.Angle_deg},
                      {"points used", double(a.PointsUsed), double(b.PointsUsed)},
                      {"residual", a.Residual_px, b.Residual_px},
                      {"blur", a.BlurSigma_px, b.BlurSigma_px},
                      {"blur correction", a.BlurCorrection_px, b.BlurCorrection_px}};
        // Bit for bit: the same operations in the same order on any number of threads.
        for (const auto& f : fields) {
            EXPECT_EQ(f.One, f.Many) << std::setprecision(17) << c.Name << ", " << f.Field
                                     << ": one thread " << f.One << ", many " << f.Many;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rendered, LimbFitThreads, testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.Name; });

} // namespace
