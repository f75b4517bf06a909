#include "astro/SaturnRings.h"
#include "limbfit/LimbFit.h"
#include "measure/PreciseFocalLength.h"
#include "support/DiskScene.h"
#include "tools/synth/SyntheticPlanet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double JupiterAxisRatio = 66854.0 / 71492.0;
constexpr double SaturnPolarOverEquator = SaturnPolarRadius_km / SaturnEquatorialRadius_km;
constexpr double RingOuterRatio = ARingOuter_km / SaturnEquatorialRadius_km;
constexpr double RingInnerRatio = CRingInner_km / SaturnEquatorialRadius_km;
// The terms' quadrature sum against the total computed in its own order: rounding alone.
constexpr double SumTolerance = 1e-12;

using TTerm = double TLimbErrorTerms::*;

// One path of the fit: a rendered picture, the model it is fitted with, the terms that path
// must give and the terms no other path's rule may leak into it.
struct TPathCase {
    std::string Name;
    TSynthScene Scene;
    TLimbModel Model;
    std::vector<TTerm> Present;
    std::vector<TTerm> Absent;
};

void PrintTo(const TPathCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::vector<TTerm> SaturnTerms = {
    &TLimbErrorTerms::ThinRings_px, &TLimbErrorTerms::ClippedRings_px,
    &TLimbErrorTerms::SpreadLight_px, &TLimbErrorTerms::Disagreement_px};
const std::vector<TTerm> ProfileTerms = {
    &TLimbErrorTerms::BlurCorrection_px, &TLimbErrorTerms::MeanMisfit_px,
    &TLimbErrorTerms::LimbLaw_px,        &TLimbErrorTerms::DarkLimb_px,
    &TLimbErrorTerms::BandedReach_px,    &TLimbErrorTerms::ClippedEdge_px,
    &TLimbErrorTerms::ClippedBlur_px};

std::vector<TTerm> Joined(std::vector<TTerm> a, const std::vector<TTerm>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool Holds(const std::vector<TTerm>& terms, TTerm term) {
    return std::find(terms.begin(), terms.end(), term) != terms.end();
}

TPathCase SunDisk() {
    TSynthScene s = OffGridDiskScene(60, 1.2, 16, 1);
    s.Law = TLimbLaw::Linear;
    return {
        "Sun",
        s,
        {},
        {&TLimbErrorTerms::Scatter_px, &TLimbErrorTerms::Blur_px, &TLimbErrorTerms::Floor_px,
         &TLimbErrorTerms::MeanMisfit_px},
        Joined(SaturnTerms, {&TLimbErrorTerms::LimbLaw_px, &TLimbErrorTerms::BandedReach_px,
                             &TLimbErrorTerms::ClippedEdge_px, &TLimbErrorTerms::ClippedBlur_px})};
}

TSynthScene JupiterScene(double radius_px, double blur_px) {
    TSynthScene s = OffGridDiskScene(radius_px, blur_px, 16, 3);
    s.Flattening = 1 - JupiterAxisRatio;
    s.Law = TLimbLaw::Atmosphere;
    s.LimbCoefficient = 0.5;
    s.BandContrast = 0.1;
    s.EquatorAngle_deg = s.SunDirection_deg = -20;
    return s;
}

// Small and blurred: the bands cross profiles that reach less deep than the blur would.
TPathCase BandedJupiter() {
    TLimbModel m;
    m.AxisRatio = JupiterAxisRatio;
    m.Banded = true;
    return {"BandedJupiter",
            JupiterScene(30, 2.5),
            m,
            {&TLimbErrorTerms::Scatter_px, &TLimbErrorTerms::BandedReach_px},
            Joined(SaturnTerms, {&TLimbErrorTerms::LimbLaw_px, &TLimbErrorTerms::ClippedEdge_px,
                                 &TLimbErrorTerms::ClippedBlur_px})};
}

// Exposed twice over the full scale in every colour under Moffat seeing: its edge's outer
// part places it.
TPathCase ClippedJupiter() {
    TSynthScene s = JupiterScene(80, 1.2);
    s.MoffatBeta = 3.5;
    s.Peak = 2.0;
    s.PhaseAngle_deg = 6;
    TLimbModel m;
    m.AxisRatio = JupiterAxisRatio;
    m.PhaseAngle_deg = 6;
    return {"ClippedJupiter",
            s,
            m,
            {&TLimbErrorTerms::ClippedEdge_px, &TLimbErrorTerms::ClippedBlur_px},
            Joined(SaturnTerms, {&TLimbErrorTerms::MeanMisfit_px, &TLimbErrorTerms::LimbLaw_px,
                                 &TLimbErrorTerms::BandedReach_px})};
}

TSynthScene SaturnScene(double globeDiameter_px, double tilt_deg, double blur_px) {
    const double b = tilt_deg * std::numbers::pi / 180;
    TSynthScene s;
    s.EquatorialRadius = globeDiameter_px / 2;
    s.Width = int(globeDiameter_px * RingOuterRatio + 50);
    s.Height = int(globeDiameter_px * 1.6 + 50);
    s.CenterX = s.Width / 2.0 - 0.29;
    s.CenterY = s.Height / 2.0 + 0.43;
    s.Flattening = 1 - std::hypot(SaturnPolarOverEquator * std::cos(b), std::sin(b));
    s.EquatorAngle_deg = 12;
    s.Law = TLimbLaw::Atmosphere;
    s.LimbCoefficient = 0.5;
    s.BandContrast = 0.08;
    s.PhaseAngle_deg = 4;
    s.SunDirection_deg = 82;
    s.Rings = true;
    s.RingTilt_deg = tilt_deg;
    s.RingOuterRatio = RingOuterRatio;
    s.BlurSigma = blur_px;
    s.Depth = 16;
    s.Channels = 3;
    return s;
}

// Nearly edge-on: the rings' tips alone place them.
TPathCase EdgeOnRings() {
    const double tilt_deg = 2;
    TLimbModel m;
    m.Outline = TLimbOutline::Rings;
    m.AxisRatio = std::sin(tilt_deg * std::numbers::pi / 180);
    m.RingOuterRatio = RingOuterRatio;
    m.RingZones = SaturnRingZones();
    m.PhaseAngle_deg = 4;
    return {"EdgeOnRings",
            SaturnScene(70, tilt_deg, 1.0),
            m,
            {&TLimbErrorTerms::Scatter_px, &TLimbErrorTerms::ThinRings_px},
            Joined(ProfileTerms,
                   {&TLimbErrorTerms::ClippedRings_px, &TLimbErrorTerms::Disagreement_px})};
}

// The globe's limb among open rings, weighed with the rings' own measure of it.
TPathCase SaturnGlobe() {
    const double tilt_deg = 18;
    const double b = tilt_deg * std::numbers::pi / 180;
    TLimbModel m;
    m.AxisRatio = std::hypot(SaturnPolarOverEquator * std::cos(b), std::sin(b));
    m.PhaseAngle_deg = 4;
    m.Banded = true;
    m.RingOuterRatio = RingOuterRatio;
    m.RingInnerRatio = RingInnerRatio;
    m.RingZones = SaturnRingZones();
    m.RingAxisRatio = std::sin(b);
    return {"SaturnGlobe",
            SaturnScene(96, tilt_deg, 1.0),
            m,
            {&TLimbErrorTerms::Scatter_px, &TLimbErrorTerms::SpreadLight_px},
            Joined(ProfileTerms, {&TLimbErrorTerms::ThinRings_px})};
}

class ErrorTermsOfEachPath : public testing::TestWithParam<TPathCase> {};

// The terms add in quadrature to the standard error the fit reports, each path gives its own
// and none of another's.
TEST_P(ErrorTermsOfEachPath, AddUpToTheStandardError) {
    const TPathCase& c = GetParam();
    TLimbNoFit why = TLimbNoFit::NoBody;
    const auto fit = FitLimb(RenderSyntheticPlanet(c.Scene), c.Model, &why);
    ASSERT_TRUE(fit.has_value()) << "no result, reason " << int(why);
    const TLimbErrorTerms& terms = fit->ErrorTerms;
    EXPECT_NEAR(ErrorTermsTotal_px(terms), fit->DiameterError_px,
                SumTolerance * fit->DiameterError_px);
    for (std::size_t k = 0; k < LimbErrorTermMembers.size(); ++k) {
        const TTerm term = LimbErrorTermMembers[k];
        SCOPED_TRACE("term " + std::to_string(k) + " = " + std::to_string(terms.*term));
        EXPECT_GE(terms.*term, 0);
        if (Holds(c.Present, term)) {
            EXPECT_GT(terms.*term, 0);
        }
        if (Holds(c.Absent, term)) {
            EXPECT_EQ(terms.*term, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rendered, ErrorTermsOfEachPath,
                         testing::Values(SunDisk(), BandedJupiter(), ClippedJupiter(),
                                         EdgeOnRings(), SaturnGlobe()),
                         [](const auto& info) { return info.param.Name; });

} // namespace
