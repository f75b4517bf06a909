#include "cli/FocalLengthSummary.h"
#include "cli/OrderedRun.h"
#include "cli/VideoMeasurement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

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

TEST(ChosenFrames, RangeStepAndTheFramesTheFileHolds) {
    struct TCase {
        TFrameChoice Choice;
        int Whole;
        std::vector<int> Indices;
    };
    const TCase cases[] = {
        {{}, 3, {0, 1, 2}},
        {{2, 4, 1}, 10, {1, 2, 3}},
        {{1, std::numeric_limits<int>::max(), 3}, 7, {0, 3, 6}},
        {{5, 9, 2}, 6, {4}}, // the end clipped to the whole frames
        {{8, 9, 1}, 6, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Indices));
        EXPECT_EQ(ChosenFrames(c.Choice, c.Whole), c.Indices);
    }
}

// Tasks finishing in scrambled order come out in the order they were added, and no more
// than the window's results are ever waiting or being made.
TEST(OrderedRun, ResultsInOrderWithABoundedWindow) {
    constexpr int Jobs = 3;
    constexpr std::size_t Window = 4;
    constexpr int Tasks = 40;
    std::atomic<int> alive{0};
    std::atomic<int> most_alive{0};
    std::vector<int> handed_on;
    {
        TOrderedRun<int> run(Jobs, Window, [&](int& result) {
            handed_on.push_back(result);
            --alive;
        });
        for (int i = 0; i < Tasks; ++i) {
            const int now = ++alive;
            most_alive = std::max(most_alive.load(), now);
            run.Add([i] {
                std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 13 * 100));
                return i;
            });
        }
        run.Finish();
    }
    ASSERT_EQ(handed_on.size(), std::size_t(Tasks));
    for (int i = 0; i < Tasks; ++i) {
        EXPECT_EQ(handed_on[std::size_t(i)], i);
    }
    EXPECT_LE(most_alive.load(), int(Window) + 1); // the one being added counts too
}

} // namespace
