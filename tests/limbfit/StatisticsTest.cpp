#include "limbfit/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The two medians differ only on an even count: the fit takes the upper middle value itself,
// the fronts' summaries the mean of the two middle ones.
struct TMedianCase {
    const char* Name;
    std::vector<double> Values;
    double Upper, Middle;
};

TEST(Medians, TakeTheirOwnMiddle) {
    const TMedianCase cases[] = {
        {"one", {7}, 7, 7},
        {"odd", {5, -1, 3}, 3, 3},
        {"even", {4, 1, 3, 2}, 3, 2.5},
        {"even with ties", {2, 9, 2, 9}, 9, 5.5},
    };
    for (const TMedianCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(UpperMedian(c.Values), c.Upper);
        EXPECT_EQ(MiddleMedian(c.Values), c.Middle);
    }
    EXPECT_TRUE(std::isnan(MiddleMedian({})));
}

// A normal scatter's sigma from its deviations' sizes, whatever their signs.
TEST(RobustSigma, IsMadToSigmaTimesTheMedianSize) {
    EXPECT_DOUBLE_EQ(RobustSigma({-2, 1, 0.5, -4, 3}), MadToSigma * 2);
    EXPECT_NEAR(MadToSigma, 1 / 0.6744897501960817, 1e-4); // 1 / Phi^-1(3/4)
    EXPECT_NEAR(FwhmPerSigma, 2 * std::sqrt(2 * std::log(2.0)), 1e-9);
}

TEST(RobustWeights, FallToZeroAtTheirReach) {
    EXPECT_EQ(TukeyWeight(0), 1);
    EXPECT_DOUBLE_EQ(TukeyWeight(0.5), 0.5625);
    EXPECT_EQ(TukeyWeight(-1), 0);
    EXPECT_EQ(HuberWeight(0.5), 1);
    EXPECT_DOUBLE_EQ(HuberWeight(4), 0.25);
}

} // namespace
