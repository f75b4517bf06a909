#include "workflow/FocalLengthSummary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RobustSpread, MedianMadAndErrorOfSmallSamples) {
    struct TCase {
        std::vector<double> Values;
        double Median, Mad;
    };
    const TCase cases[] = {
        {{7}, 7, 0},
        {{1, 2, 3, 4, 100}, 3, 1}, // the outlier moves neither
        {{4, 1, 3, 2}, 2.5, 1},    // an even count: the mean of the middle two
        {{5, 5, 5, 9}, 5, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Values));
        const std::optional<TRobustSpread> spread = RobustSpread(c.Values);
        ASSERT_TRUE(spread);
        EXPECT_EQ(spread->Count, int(c.Values.size()));
        EXPECT_DOUBLE_EQ(spread->Median, c.Median);
        EXPECT_DOUBLE_EQ(spread->Sigma, MadToSigma * c.Mad);
        EXPECT_DOUBLE_EQ(spread->MedianError,
                         MedianErrorPerMeanError * spread->Sigma / std::sqrt(c.Values.size()));
    }
    EXPECT_FALSE(RobustSpread({}));
}

} // namespace
