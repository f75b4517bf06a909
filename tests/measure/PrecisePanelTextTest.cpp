#include "measure/PrecisePanelText.h"

#include "astro/NumberFormat.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(PrecisePanelText, ErrorToTwoSignificantDigitsAndTheValueToTheSamePlace) {
    const struct {
        double Value, Error;
        const char* ShownValue;
        const char* ShownError;
    } cases[] = {
        {7712.37, 6.13, "7712.4", "6.1"},
        {7712.37, 0.42, "7712.37", "0.42"},
        {123456, 1234, "123500", "1200"},
        {5.04, 0.0123, "5.040", "0.012"},
        {2000.4, 9.96, "2000", "10"},
        {2000.4, 99.6, "2000", "100"},
        {450.26, 0.0004, "450.26000", "0.00040"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ShownValue);
        const TRoundedValue r = RoundToError(c.Value, c.Error);
        EXPECT_EQ(r.Value, c.ShownValue);
        EXPECT_EQ(r.Error, c.ShownError);
    }
}

TEST(PrecisePanelText, NeverAZeroErrorForTheSunAndTheUsersSeparator) {
    TPreciseFocalLength sun{1203.4, 0.31, 6.02, 0.6431, true};
    const TPrecisePanelText text = PrecisePanelText(sun);
    EXPECT_EQ(text.FocalLength, "precise FL = 1203.40 \u00b1 0.31 mm");
    EXPECT_EQ(text.RatioLine, "\u00b1 0.026 %   F/6.0");
    EXPECT_EQ(text.Scale, "0.6431\"/px");
    EXPECT_EQ(PrecisePanelText({123456, 1234, 617, 1249.99, true}).Scale, "1250\"/px");
    const TDecimalSeparatorScope comma(",");
    EXPECT_EQ(PrecisePanelText(sun).FocalLength, "precise FL = 1203,40 \u00b1 0,31 mm");
    sun.EphemerisInsideRange = false;
    EXPECT_NE(PrecisePanelText(sun).Scale.find("outside"), std::string::npos);
}

TEST(PrecisePanelText, EveryNoFitReasonHasItsOwnWord) {
    const TLimbNoFit all[] = {TLimbNoFit::NoBody,        TLimbNoFit::TooFewPoints,
                              TLimbNoFit::NoLimbProfile, TLimbNoFit::Implausible,
                              TLimbNoFit::NotClear,      TLimbNoFit::Clipped,
                              TLimbNoFit::Scattered,     TLimbNoFit::ThinCrescent};
    std::set<std::string> words;
    for (const TLimbNoFit why : all) {
        EXPECT_FALSE(NoFitWord(why).empty());
        words.insert(NoFitWord(why));
    }
    EXPECT_EQ(words.size(), std::size(all));
}

} // namespace
