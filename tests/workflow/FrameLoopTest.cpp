#include "workflow/FrameLoop.h"

#include "support/SerWriter.h"
#include "astro/OrvalisError.h"
#include "imaging/PictureDecoding.h"
#include "measure/ResultLine.h"
#include "workflow/OrderedRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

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

// Six frames a second apart, 2015-03-01 00:00:0i UT: disks of growing radius, then black.
class VideoFrames : public ::testing::Test {
protected:
    static constexpr int Frames = 6;

    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        serfile::TSerLayout layout;
        layout.Width = 200;
        layout.Height = 160;
        std::vector<cv::Mat> frames;
        for (int i = 0; i < Frames; ++i) {
            cv::Mat frame(160, 200, CV_8UC1, cv::Scalar(0));
            if (i < Frames - 1) {
                cv::circle(frame, {100, 80}, 36 + 2 * i, cv::Scalar(200), cv::FILLED, cv::LINE_AA);
            }
            frames.push_back(frame);
            layout.FrameTicks.push_back(serfile::Ticks(2015, 3, 1, 0, 0, i));
        }
        Path = QFile::encodeName(Folder.filePath("jupiter.ser")).toStdString();
        serfile::WriteFile(Path, serfile::SerBytes(layout, frames));
        Video.emplace(Path, PictureLimits);
    }

    // Jupiter at the frame's own time from a fixed place, with the default optics.
    static TFrameInputs JupiterAt(const TCaptureFacts& facts) {
        const std::optional<TReadoutPass> pass =
            RunReadoutPassAt(facts.Time->Value, JupiterTarget, "127.5", "37.25", QLocale::c());
        return {ReadoutReport(pass, JupiterTarget, "127.5", "37.25"), OpticsOf(3.75L, 203)};
    }

    QTemporaryDir Folder;
    std::string Path;
    std::optional<TSerVideo> Video;
};

// On three threads the frames come in their order, each as it is when measured alone.
TEST_F(VideoFrames, HandedOnInTheirOrderAsEachMeasuresAlone) {
    std::vector<TFrameMeasurement> seen;
    std::vector<std::pair<int, int>> counts;
    TFrameLoop loop;
    loop.Jobs = 3;
    loop.OnFrame = [&](TFrameMeasurement& frame, int done, int total) {
        counts.emplace_back(done, total);
        seen.push_back(std::move(frame));
    };
    EXPECT_EQ(MeasureFrames(*Video, "jupiter.ser", ChosenFrames({}, Frames), JupiterAt, loop),
              Frames);
    ASSERT_EQ(seen.size(), std::size_t(Frames));
    int previous_mm = 0;
    for (int i = 0; i < Frames; ++i) {
        SCOPED_TRACE(i);
        const TFrameMeasurement& frame = seen[std::size_t(i)];
        EXPECT_EQ(frame.Index, i);
        EXPECT_EQ(counts[std::size_t(i)], std::make_pair(i + 1, Frames));
        ASSERT_TRUE(frame.Inputs);
        EXPECT_EQ(frame.Inputs->Readout.UT.Second, i); // the trailer's time of this frame
        const TFrameMeasurement alone = MeasureFrame(*Video, Video->Facts(), i, JupiterAt, "x");
        ASSERT_EQ(frame.Measured.has_value(), i < Frames - 1) << frame.Failure;
        if (!frame.Measured) {
            EXPECT_EQ(frame.Failure.rfind("no disk", 0), 0u) << frame.Failure;
            continue;
        }
        EXPECT_TRUE(frame.Measured->Opening.Bitmap.isNull()); // a loop holds no pictures
        const int focal_length_mm = frame.Measured->Opening.FocalLength->FocalLengthMm;
        EXPECT_GT(focal_length_mm, previous_mm);
        previous_mm = focal_length_mm;
        TResultInputs alone_result = alone.Measured->Result;
        alone_result.File = "jupiter.ser";
        EXPECT_EQ(ResultLine(frame.Measured->Result), ResultLine(alone_result));
    }
}

TEST_F(VideoFrames, StopsWhereTheFrontSaysAndKeepsWhyAFrameFailed) {
    struct TNoReadout : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    std::vector<int> seen;
    TFrameLoop loop;
    loop.Jobs = 2;
    loop.OnFrame = [&](TFrameMeasurement& frame, int, int) {
        seen.push_back(frame.Index);
        EXPECT_EQ(frame.Failure, "no readout here");
        EXPECT_THROW(std::rethrow_exception(frame.Error), TNoReadout);
    };
    loop.GoOn = [&] { return seen.size() < 2; };
    const TFrameSetup refused = [](const TCaptureFacts&) -> TFrameInputs {
        throw TNoReadout("no readout here");
    };
    EXPECT_EQ(MeasureFrames(*Video, "jupiter.ser", {1, 3, 5}, refused, loop), 2);
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

} // namespace
