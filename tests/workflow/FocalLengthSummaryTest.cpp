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

// A frame whose disk only the limb fit finds is measured: its precise focal length counts,
// and the box's median leaves it out with its reason.
TEST(FocalLengthSummary, CountsAFrameMeasuredByTheLimbFitAlone) {
    TFocalLengthSummary summary;
    summary.AddMeasured(3000, "", 3010.0, "");
    summary.AddMeasured(std::nullopt, "no disk", 3012.0, "");
    summary.AddRejected("unreadable");
    EXPECT_EQ(summary.Measured(), 2);
    EXPECT_EQ(summary.Rejected(), 1);
    const QJsonObject json = summary.Json();
    EXPECT_EQ(json["pictures"].toInt(), 3);
    EXPECT_EQ(json["focal_length_mm"].toObject()["used"].toInt(), 1);
    EXPECT_EQ(json["focal_length_rejections"].toObject()["no disk"].toInt(), 1);
    EXPECT_EQ(json["precise_focal_length_mm"].toObject()["used"].toInt(), 2);
    EXPECT_NE(summary.Text().find("2 of 3 measured"), std::string::npos) << summary.Text();
    EXPECT_NE(summary.Text().find("without a box: 1 no disk"), std::string::npos) << summary.Text();
}

} // namespace
