#include "measure/ResultNotes.h"
#include "astro/NumberFormat.h"
#include "measure/Readout.h"

#include <gtest/gtest.h>

namespace {

TPreciseFocalLength Precise(double focalLength_mm, double error_mm, double ratio) {
    TPreciseFocalLength p;
    p.FocalLength_mm = focalLength_mm;
    p.FocalLengthError_mm = error_mm;
    p.FocalRatio = ratio;
    return p;
}

// A plausible Jupiter: up, F/38, box and fit within 3σ, the box as round as the planet.
TPlausibilityInputs Plausible() {
    TPlausibilityInputs in;
    in.TargetIndex = JupiterTarget;
    in.Altitude_deg = 35;
    in.Specified = TCompositeFL{7720, 38.0L};
    in.Precise = Precise(7712, 6, 38.0);
    in.BoxAxisRatio = 0.95;
    in.ExpectedAxisRatio = 0.935;
    return in;
}

TEST(PlausibilityNotes, NameWhatLooksWrong) {
    const TDecimalSeparatorScope point(".");
    const struct {
        const char* Case;
        void (*Change)(TPlausibilityInputs&);
        std::vector<std::string> Expected; // parts of each note, in order; none when plausible
    } cases[] = {
        {"plausible", [](TPlausibilityInputs&) {}, {}},
        {"just within 3 sigma",
         [](TPlausibilityInputs& in) { in.Specified->FocalLengthMm = 7730; },
         {}},
        {"below the horizon",
         [](TPlausibilityInputs& in) {
             in.TargetIndex = SunTarget;
             in.Altitude_deg = -57;
             in.ExpectedAxisRatio = 1;
         },
         {"Sun is below the horizon (-57\u00b0)"}},
        {"absurd focal ratio, no precise result",
         [](TPlausibilityInputs& in) {
             in.Precise.reset();
             in.Specified->FocalRatio = 231;
         },
         {"F/231.0 is outside F/2 to F/100"}},
        {"tiny focal ratio",
         [](TPlausibilityInputs& in) { in.Precise->FocalRatio = 0.6; },
         {"F/0.6 is outside"}},
        {"rings in the globe's box",
         [](TPlausibilityInputs& in) {
             in.TargetIndex = SaturnGlobeTarget;
             in.Specified->FocalLengthMm = 16658;
             in.BoxAxisRatio.reset();
         },
         {"differ by 116 %: the box includes the rings"}},
        {"disagreement without a known cause",
         [](TPlausibilityInputs& in) { in.Specified->FocalLengthMm = 7000; },
         {"differ by -9 %"}},
        {"axis ratio of another target",
         [](TPlausibilityInputs& in) { in.BoxAxisRatio = 0.72; },
         {"axis ratio 0.72 does not fit Jupiter (0.94)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TPlausibilityInputs in = Plausible();
        c.Change(in);
        const std::vector<std::string> notes = PlausibilityNotes(in);
        ASSERT_EQ(notes.size(), c.Expected.size());
        for (std::size_t i = 0; i < notes.size(); ++i) {
            EXPECT_NE(notes[i].find(c.Expected[i]), std::string::npos) << notes[i];
        }
    }
}

// The factor against the native focal length, and the focal ratio over 2 x pixel / 550 nm.
TEST(OpticsTexts, FactorAndSamplingWhereTheirInputsAreKnown) {
    const TDecimalSeparatorScope point(".");
    const double nyquist = 2 * 3.75 / 0.55;
    EXPECT_NEAR(NyquistFocalRatio(3.75), nyquist, 1e-12);
    EXPECT_EQ(FactorText(5018, 2032), "factor \u00d7 2.47");
    EXPECT_EQ(FactorText(1280, 2032), "factor \u00d7 0.63"); // a reducer
    EXPECT_EQ(SamplingText(24.7, 3.75), "1.8\u00d7 Nyquist");
    EXPECT_EQ(SamplingText(nyquist, 3.75), "1.0\u00d7 Nyquist");
    const std::optional<double> unknown;
    for (const auto& [a, b] : {std::pair{unknown, std::optional(2032.0)},
                               std::pair{std::optional(5018.0), std::optional(0.0)}}) {
        EXPECT_EQ(FactorText(a, b), "");
        EXPECT_EQ(SamplingText(a, b), "");
    }
}

} // namespace
