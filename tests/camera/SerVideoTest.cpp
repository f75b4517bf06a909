#include "CameraTestSupport.h"

#include "support/SerWriter.h"

#include "astro/OrvalisError.h"
#include "camera/SerVideo.h"

#include <opencv2/imgproc.hpp>

#include <unistd.h>

namespace {

using camtest::Limits;
using serfile::TSerLayout;

constexpr int Rows = 12, Cols = 16;

struct TLayoutCase {
    const char* Name;
    int32_t ColourId;
    int32_t Bits;
    int32_t EndianFlag;
    int Type; // of the picture the program sees
};

// The same picture stored in each layout opens as that picture.
class SerLayout : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(SerLayout, FramesOpenAsThePicturesStored) {
    const TLayoutCase& c = GetParam();
    const camtest::TTempFolder folder;
    std::vector<cv::Mat> pictures, stored;
    for (uint64_t seed : {1, 2, 3}) {
        cv::Mat picture = camtest::Noise(Rows, Cols, c.Type, seed);
        if (c.Bits < 16 && c.Bits > 8)
            picture &= cv::Scalar::all((1 << c.Bits) - 1); // samples as a 12-bit camera gives
        pictures.push_back(picture);
        cv::Mat file = picture.clone();
        if (c.ColourId == 100)
            cv::cvtColor(picture, file, cv::COLOR_BGR2RGB);
        stored.push_back(file);
    }
    TSerLayout layout{.ColourId = c.ColourId,
                      .EndianFlag = c.EndianFlag,
                      .Width = Cols,
                      .Height = Rows,
                      .Bits = c.Bits};
    serfile::WriteFile(folder.File("v.ser"), serfile::SerBytes(layout, stored));

    const TSerVideo video(folder.File("v.ser"), Limits);
    ASSERT_EQ(video.FrameCount(), 3);
    EXPECT_EQ(video.MissingFrames(), 0);
    EXPECT_FALSE(video.HasFrameTimes());
    for (int i : {2, 0, 1}) { // any order: each frame read on its own
        SCOPED_TRACE(i);
        EXPECT_TRUE(camtest::SamePixels(video.Frame(i), pictures[size_t(i)]));
    }
    EXPECT_THROW(video.Frame(3), OrvalisError);
    EXPECT_THROW(video.Frame(-1), OrvalisError);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SerLayout,
                         ::testing::Values(TLayoutCase{"Mono8", 0, 8, 0, CV_8UC1},
                                           TLayoutCase{"Mono8FlagSet", 0, 8, 1, CV_8UC1},
                                           TLayoutCase{"Mono16LittleEndian", 0, 16, 0, CV_16UC1},
                                           TLayoutCase{"Mono16BigEndian", 0, 16, 1, CV_16UC1},
                                           TLayoutCase{"Mono12InTwoBytes", 0, 12, 0, CV_16UC1},
                                           TLayoutCase{"Rgb8", 100, 8, 0, CV_8UC3},
                                           TLayoutCase{"Rgb16BigEndian", 100, 16, 1, CV_16UC3},
                                           TLayoutCase{"Bgr8", 101, 8, 0, CV_8UC3},
                                           TLayoutCase{"Bgr16", 101, 16, 0, CV_16UC3}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SerVideo, BayerVideosShowTheColourOfTheirMosaic) {
    const camtest::TTempFolder folder;
    const cv::Scalar colour(1000, 20000, 50000); // blue, green, red: every mix-up shows
    const char* patterns[] = {"RGGB", "GRBG", "GBRG", "BGGR"};
    for (int32_t id = 8; id <= 11; ++id) {
        for (int32_t bits : {8, 16}) {
            const char* pattern = patterns[id - 8];
            SCOPED_TRACE(std::string(pattern) + " " + std::to_string(bits));
            const cv::Scalar shown = bits == 8 ? cv::Scalar(colour / 256) : colour;
            const cv::Mat mosaic =
                camtest::FlatMosaic(Rows, Cols, bits == 8 ? CV_8U : CV_16U, pattern, shown);
            TSerLayout layout{.ColourId = id, .Width = Cols, .Height = Rows, .Bits = bits};
            serfile::WriteFile(folder.File("b.ser"), serfile::SerBytes(layout, {mosaic}));
            const cv::Mat frame = TSerVideo(folder.File("b.ser"), Limits).Frame(0);
            ASSERT_EQ(frame.channels(), 3);
            const cv::Scalar inner = camtest::InnerColour(frame);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(inner[c], shown[c], 1) << "channel " << c;
        }
    }
}

TEST(SerVideo, HeaderAndTrailerGiveTheirNamesAndUtcTimes) {
    const camtest::TTempFolder folder;
    const std::vector<cv::Mat> frames(3, cv::Mat(Rows, Cols, CV_8UC1, cv::Scalar(9)));
    TSerLayout layout{.Width = Cols,
                      .Height = Rows,
                      .Observer = "A. Observer",
                      .Instrument = "Mono camera 462",
                      .Telescope = "C14 EdgeHD",
                      .StartTicks = serfile::Ticks(2021, 7, 15, 23, 30, 10),
                      .StartUtcTicks = serfile::Ticks(2021, 7, 15, 21, 30, 10)};
    for (int i = 0; i < 3; ++i)
        layout.FrameTicks.push_back(serfile::Ticks(2021, 7, 15, 21, 30, 10 + i, 250 * i));
    serfile::WriteFile(folder.File("t.ser"), serfile::SerBytes(layout, frames));

    const TSerVideo video(folder.File("t.ser"), Limits);
    const TCaptureFacts facts = video.Facts();
    EXPECT_EQ(facts.Observer, "A. Observer");
    EXPECT_EQ(facts.Instrument, "Mono camera 462");
    EXPECT_EQ(facts.Telescope, "C14 EdgeHD");
    ASSERT_TRUE(facts.Time);
    EXPECT_EQ(facts.Time->Source, TTimeSource::Ser);
    EXPECT_FALSE(facts.Time->LocalWallClock);
    camtest::ExpectInstant(facts.Time->Value, 2021, 7, 15, 21, 30, 10);
    ASSERT_TRUE(video.HasFrameTimes());
    camtest::ExpectInstant(*video.FrameTimeUtc(2), 2021, 7, 15, 21, 30, 12, 500);
    EXPECT_FALSE(video.FrameTimeUtc(3));

    // Without a UTC start the wall clock is the time, said to be local.
    layout.StartUtcTicks = 0;
    layout.FrameTicks.clear();
    serfile::WriteFile(folder.File("local.ser"), serfile::SerBytes(layout, frames));
    const TSerVideo local(folder.File("local.ser"), Limits);
    ASSERT_TRUE(local.Facts().Time);
    EXPECT_TRUE(local.Facts().Time->LocalWallClock);
    camtest::ExpectInstant(local.Facts().Time->Value, 2021, 7, 15, 23, 30, 10);
    EXPECT_FALSE(local.HasFrameTimes());
}

TEST(SerVideo, ATruncatedVideoGivesItsWholeFramesAndCountsTheMissing) {
    const camtest::TTempFolder folder;
    std::vector<cv::Mat> frames;
    for (uint64_t seed : {1, 2, 3})
        frames.push_back(camtest::Noise(Rows, Cols, CV_16UC1, seed));
    TSerLayout layout{.Width = Cols, .Height = Rows, .Bits = 16, .FrameCount = 6};
    serfile::Bytes bytes = serfile::SerBytes(layout, frames);
    bytes.resize(bytes.size() + 100); // part of a fourth frame
    serfile::WriteFile(folder.File("cut.ser"), bytes);

    const TSerVideo video(folder.File("cut.ser"), Limits);
    EXPECT_EQ(video.FrameCount(), 3);
    EXPECT_EQ(video.MissingFrames(), 3);
    EXPECT_FALSE(video.HasFrameTimes());
    EXPECT_TRUE(camtest::SamePixels(video.Frame(2), frames[2]));
    EXPECT_THROW(video.Frame(3), OrvalisError);
}

TEST(SerVideo, BadFilesGiveOneClearMessage) {
    const camtest::TTempFolder folder;
    const cv::Mat frame(4, 4, CV_8UC1, cv::Scalar(1));
    struct TBadCase {
        const char* Name;
        TSerLayout Layout;
        std::string Message;
    };
    const TBadCase cases[] = {
        {"UnknownColour", {.ColourId = 7, .Width = 4, .Height = 4}, "SER colour id 7 is unknown"},
        {"CmyMosaic", {.ColourId = 16, .Width = 4, .Height = 4}, "CMY mosaic"},
        {"ZeroWidth", {.Width = 0, .Height = 4}, "gives 0 x 4 pixels"},
        {"Depth17", {.Width = 4, .Height = 4, .Bits = 17}, "bit depth 17 is outside 1..16"},
        {"Absurd",
         {.Width = 100000, .Height = 100000},
         "100000 x 100000 pixels is beyond the limit of 300 megapixels"},
        {"NoFrames", {.Width = 4, .Height = 4, .FrameCount = 0}, "and 0 frames"},
        {"NegativeCount", {.Width = 4, .Height = 4, .FrameCount = -5}, "and -5 frames"},
        {"SamplesBeyondTheLimit",
         {.ColourId = 100, .Width = 20000, .Height = 15000, .Bits = 16},
         "20000 x 15000 pixels in 3 planes of 2-byte samples needs 1717 MiB, beyond the limit "
         "of 1024 MiB"},
    };
    TPictureLimits limits;
    limits.SampleBytes = int64_t(1) << 30;
    for (const TBadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        serfile::WriteFile(folder.File("bad.ser"), serfile::SerBytes(c.Layout, {frame}));
        try {
            TSerVideo video(folder.File("bad.ser"), limits);
            ADD_FAILURE() << "opened";
        } catch (const OrvalisError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
    serfile::Bytes headerOnly = serfile::SerBytes({.Width = 4, .Height = 4, .FrameCount = 2}, {});
    serfile::WriteFile(folder.File("empty.ser"), headerOnly);
    EXPECT_THROW(TSerVideo(folder.File("empty.ser"), Limits), OrvalisError);
    serfile::WriteFile(folder.File("short.ser"),
                       serfile::Bytes(headerOnly.begin(), headerOnly.begin() + 100));
    EXPECT_THROW(TSerVideo(folder.File("short.ser"), Limits), OrvalisError);
    headerOnly[0] = 'X';
    serfile::WriteFile(folder.File("other.ser"), headerOnly);
    EXPECT_THROW(TSerVideo(folder.File("other.ser"), Limits), OrvalisError);
    EXPECT_THROW(TSerVideo(folder.File("missing.ser"), Limits), OrvalisError);
}

// A header claiming 2^31 - 1 frames of one pixel with a trailer, on a file of holes: it
// would have cost 16 bytes a frame (a bare std::bad_alloc); it is refused from its holes.
// The same claim over real bytes is read at 8 bytes a whole frame.
TEST(SerVideo, AClaimedTrailerCostsNoMoreThanTheFileHolds) {
    const camtest::TTempFolder folder;
    const std::string sparse = folder.File("sparse.ser");
    serfile::WriteFile(sparse,
                       serfile::SerBytes({.Width = 1, .Height = 1, .FrameCount = 2147483647},
                                         {cv::Mat(1, 1, CV_8UC1, cv::Scalar(1))}));
    const off_t claimed = off_t(SerHeaderBytes) + off_t(2147483647) * 9;
    ASSERT_EQ(::truncate(sparse.c_str(), claimed), 0);
    try {
        TSerVideo video(sparse, Limits);
        ADD_FAILURE() << "opened";
    } catch (const OrvalisError& error) {
        EXPECT_NE(std::string(error.what()).find("SER video has holes"), std::string::npos)
            << error.what();
    }

    constexpr int Frames = 20000; // more than the trailer's times read at a time
    TSerLayout layout{.Width = 1, .Height = 1};
    std::vector<cv::Mat> frames;
    for (int i = 0; i < Frames; ++i) {
        frames.emplace_back(1, 1, CV_8UC1, cv::Scalar(i % 256));
        layout.FrameTicks.push_back(serfile::Ticks(2022, 1, 2, 21, 30, 0, i % 1000));
    }
    serfile::WriteFile(folder.File("long.ser"), serfile::SerBytes(layout, frames));
    const TSerVideo video(folder.File("long.ser"), Limits);
    ASSERT_EQ(video.FrameCount(), Frames);
    ASSERT_TRUE(video.HasFrameTimes());
    camtest::ExpectInstant(*video.FrameTimeUtc(Frames - 1), 2022, 1, 2, 21, 30, 0, 999);
}

// A video cut short after it was opened says so, not a stale system error.
TEST(SerVideo, AVideoThatShrinksWhileReadSaysSo) {
    const camtest::TTempFolder folder;
    const std::vector<cv::Mat> frames(4, cv::Mat(Rows, Cols, CV_8UC1, cv::Scalar(7)));
    serfile::WriteFile(folder.File("s.ser"),
                       serfile::SerBytes({.Width = Cols, .Height = Rows}, frames));
    const TSerVideo video(folder.File("s.ser"), Limits);
    ASSERT_EQ(::truncate(folder.File("s.ser").c_str(), off_t(SerHeaderBytes + Rows * Cols)), 0);
    EXPECT_TRUE(camtest::SamePixels(video.Frame(0), frames[0]));
    try {
        video.Frame(2);
        ADD_FAILURE() << "read";
    } catch (const OrvalisError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("ends before frame 3: the file became shorter while it was read"),
                  std::string::npos)
            << error.what();
    }
}

// Frame i is 100 i² everywhere, taken at 21:30:00 + i s.
serfile::Bytes CountingVideo(int frames, bool trailer) {
    TSerLayout layout{.Width = Cols,
                      .Height = Rows,
                      .Bits = 16,
                      .StartUtcTicks = serfile::Ticks(2022, 1, 2, 21, 29, 0)};
    std::vector<cv::Mat> pictures;
    for (int i = 0; i < frames; ++i) {
        pictures.emplace_back(Rows, Cols, CV_16UC1, cv::Scalar(100 * i * i));
        if (trailer)
            layout.FrameTicks.push_back(serfile::Ticks(2022, 1, 2, 21, 30, i));
    }
    return serfile::SerBytes(layout, pictures);
}

TEST(SerVideo, MeanOfEvenlySpreadFramesIsTimedAtTheirMiddle) {
    const camtest::TTempFolder folder;
    serfile::WriteFile(folder.File("count.ser"), CountingVideo(10, true));
    const TSerVideo video(folder.File("count.ser"), Limits);
    struct TMeanCase {
        int MaxFrames, Used;
        double Value; // the mean of 100 i² over the frames used
        int Second, Millisecond;
    };
    // All ten frames; two: the middles of the halves, frames 2 and 7; one: frame 5.
    for (const TMeanCase& c : {TMeanCase{500, 10, 2850, 4, 500}, TMeanCase{2, 2, 2650, 4, 500},
                               TMeanCase{1, 1, 2500, 5, 0}}) {
        SCOPED_TRACE(c.MaxFrames);
        const TSerMean mean = MeanOfFrames(video, c.MaxFrames);
        EXPECT_EQ(mean.FramesUsed, c.Used);
        ASSERT_EQ(mean.Picture.type(), CV_16UC1);
        EXPECT_EQ(cv::mean(mean.Picture)[0], c.Value);
        ASSERT_TRUE(mean.Time);
        camtest::ExpectInstant(mean.Time->Value, 2022, 1, 2, 21, 30, c.Second, c.Millisecond);
    }

    serfile::WriteFile(folder.File("plain.ser"), CountingVideo(4, false));
    const TSerMean plain = MeanOfFrames(TSerVideo(folder.File("plain.ser"), Limits), 100);
    ASSERT_TRUE(plain.Time); // no frame times: the header's start
    camtest::ExpectInstant(plain.Time->Value, 2022, 1, 2, 21, 29, 0);
}

// The mean is summed a band of rows at a time: frames taller than a band (4 MiB of rows),
// big-endian and colour, average to the frames' own mean, rounded as one sum would be.
TEST(SerVideo, MeanSummedInBandsIsTheFramesMean) {
    const camtest::TTempFolder folder;
    const struct {
        const char* Name;
        TSerLayout Layout;
        int Type;
    } cases[] = {
        {"Mono16BigEndianTwoBands",
         {.EndianFlag = 1, .Width = 1024, .Height = 2200, .Bits = 16},
         CV_16UC1},
        {"Rgb8ThreeBands", {.ColourId = 100, .Width = 600, .Height = 6000}, CV_8UC3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<cv::Mat> frames;
        for (uint64_t seed : {1, 2, 3})
            frames.push_back(camtest::Noise(c.Layout.Height, c.Layout.Width, c.Type, seed));
        serfile::WriteFile(folder.File("m.ser"), serfile::SerBytes(c.Layout, frames));
        const TSerVideo video(folder.File("m.ser"), Limits);
        cv::Mat sum = cv::Mat::zeros(frames[0].size(), CV_MAKETYPE(CV_32S, frames[0].channels()));
        for (int i = 0; i < 3; ++i)
            cv::add(sum, video.Frame(i), sum, cv::noArray(), sum.type());
        cv::Mat expected;
        sum.convertTo(expected, c.Type, 1.0 / 3);
        EXPECT_TRUE(camtest::SamePixels(MeanOfFrames(video, 3).Picture, expected));
    }
}

} // namespace
