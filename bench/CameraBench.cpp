// The camera files' readers against their floors: SER frames per second on one thread,
// and the opening of a 24-megapixel 16-bit FITS against cfitsio's bare read of the same
// bytes (goal: at most 1.3 times). The files are made here, into a temporary folder.

#include "support/SerWriter.h"

#include "camera/FitsReader.h"
#include "camera/SerVideo.h"

#include "FitsBenchBytes.h"
#include "ProcessMemory.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr int kSerFrames = 32;

std::filesystem::path BenchFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("orvalis_bench_" + std::to_string(::getpid()) + "_" + name);
}

// A SER of `frames` noisy 16-bit mono frames, written once per size and removed at exit.
class TSerFixture {
public:
    TSerFixture(int width, int height) : FPath(BenchFile("video.ser")) {
        std::vector<cv::Mat> frames;
        cv::RNG rng(1);
        for (int i = 0; i < kSerFrames; ++i) {
            frames.emplace_back(height, width, CV_16UC1);
            rng.fill(frames.back(), cv::RNG::UNIFORM, 0, 65536);
        }
        serfile::TSerLayout layout{.Width = width, .Height = height, .Bits = 16};
        serfile::WriteFile(FPath.string(), serfile::SerBytes(layout, frames));
    }
    ~TSerFixture() { std::filesystem::remove(FPath); }
    std::string Path() const { return FPath.string(); }

private:
    std::filesystem::path FPath;
};

void SerFrame(benchmark::State& state) {
    const TSerFixture file(int(state.range(0)), int(state.range(1)));
    const TSerVideo video(file.Path(), PictureLimits);
    int index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(video.Frame(index).data);
        index = (index + 1) % video.FrameCount();
    }
    state.SetItemsProcessed(state.iterations()); // frames per second
}
BENCHMARK(SerFrame)->Args({640, 480})->Args({1936, 1096})->Unit(benchmark::kMillisecond);

// A SER of `frames` 16-bit mono frames written frame by frame (2 GB at 490 frames of
// 1936 x 1096), removed at exit.
class TLongSer {
public:
    explicit TLongSer(int frames) : FPath(BenchFile("long.ser")) {
        constexpr int Width = 1936, Height = 1096;
        serfile::TSerLayout layout{
            .Width = Width, .Height = Height, .Bits = 16, .FrameCount = frames};
        const serfile::Bytes header = serfile::SerBytes(layout, {});
        cv::Mat frame(Height, Width, CV_16UC1);
        cv::RNG(3).fill(frame, cv::RNG::UNIFORM, 0, 65536);
        std::ofstream out(FPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
        for (int i = 0; i < frames; ++i)
            out.write(reinterpret_cast<const char*>(frame.data),
                      std::streamsize(frame.total() * frame.elemSize()));
    }
    ~TLongSer() { std::filesystem::remove(FPath); }
    std::string Path() const { return FPath.string(); }

private:
    std::filesystem::path FPath;
};

// Growth of the resident set while every frame is read in turn and then the video's mean
// picture is made: bounded by a few frames, whatever the video's length.
void SerPeakMemory(benchmark::State& state) {
    const TLongSer file(int(state.range(0)));
    for (auto _ : state) {
        const int64_t before = ResidentBytes();
        if (!ResetPeakResident())
            state.SkipWithError("the kernel does not reset the peak resident set");
        const TSerVideo video(file.Path(), PictureLimits);
        for (int i = 0; i < video.FrameCount(); ++i)
            benchmark::DoNotOptimize(video.Frame(i).data);
        benchmark::DoNotOptimize(MeanOfFrames(video, SerMeanFrames).Picture.data);
        state.counters["peak_MB"] = double(PeakResidentBytes() - before) / 1e6;
    }
    state.counters["frame_MB"] = 1936.0 * 1096 * 2 / 1e6;
}
BENCHMARK(SerPeakMemory)->Arg(64)->Arg(490)->Iterations(1)->Unit(benchmark::kMillisecond);

// The window's mean of a video of two large 16-bit colour frames (576 MB): summed a band at a
// time, it holds the mean and little more (summed whole into doubles it held four frames).
void SerMeanPeakMemory(benchmark::State& state) {
    constexpr int Width = 8000, Height = 6000, Frames = 2;
    const std::filesystem::path path = BenchFile("colour.ser");
    {
        const serfile::Bytes header = serfile::SerBytes(
            {.ColourId = 100, .Width = Width, .Height = Height, .Bits = 16, .FrameCount = Frames},
            {});
        const cv::Mat frame(Height, Width, CV_16UC3, cv::Scalar::all(3000));
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
        for (int i = 0; i < Frames; ++i)
            out.write(reinterpret_cast<const char*>(frame.data),
                      std::streamsize(frame.total() * frame.elemSize()));
    }
    for (auto _ : state) {
        const int64_t before = ResidentBytes();
        if (!ResetPeakResident())
            state.SkipWithError("the kernel does not reset the peak resident set");
        const TSerVideo video(path.string(), PictureLimits);
        benchmark::DoNotOptimize(MeanOfFrames(video, SerMeanFrames).Picture.data);
        state.counters["peak_MB"] = double(PeakResidentBytes() - before) / 1e6;
    }
    state.counters["frame_MB"] = double(Width) * Height * 3 * 2 / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(SerMeanPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 16-bit FITS of 6000 x 4000 noise as bytes in memory, as the opening holds it.
const std::vector<uint8_t>& Fits24MP() {
    static const std::vector<uint8_t> bytes = [] {
        cv::Mat noise(4000, 6000, CV_16UC1);
        cv::RNG(2).fill(noise, cv::RNG::UNIFORM, 0, 65536);
        return FitsBytesOf(noise);
    }();
    return bytes;
}

void FitsBareRead(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Fits24MP();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFitsBare(bytes, 4000, 6000).data);
}
BENCHMARK(FitsBareRead)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

// The program's reading: the image found, its header's facts, samples, rows upright.
void FitsOpen(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Fits24MP();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFits(bytes, PictureLimits).Picture.data);
}
BENCHMARK(FitsOpen)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

} // namespace
