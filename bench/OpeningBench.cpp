// Opening a picture end to end against a bare decode of the same file, the cost of each
// step on the 24-megapixel pictures, and the memory an opening of the 16-bit TIFF takes.

#include "OpeningBench.h"

#include "BenchPictures.h"
#include "Opening.h"
#include "ProcessMemory.h"

#include "imaging/DiskDetector.h"
#include "imaging/IplConvert.h"
#include "imaging/PictureDecoding.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

namespace {

constexpr int kRepetitions = 3; // the median of three resists the other users of the machine
constexpr int kSkyThreshold = 25;
constexpr int kLargePicturePixels = 6000 * 4000;
constexpr double kBytesPerMB = 1e6;
constexpr int kWorkingBytesPerPixel = 3;
constexpr double kPeakGoalInWorkingImages = 5; // the goal: five 8-bit pictures

benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* benchmark) {
    return benchmark->Unit(benchmark::kMillisecond)
        ->UseRealTime() // the image library may use several threads
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
}

void RegisterDecodeAndOpen(const BenchPicture& picture) {
    Timed(benchmark::RegisterBenchmark(
        (kDecodePrefix + picture.name).c_str(), [&picture](benchmark::State& state) {
            const std::string& path = WrittenPath(picture);
            for (auto _ : state)
                benchmark::DoNotOptimize(cv::imread(path, cv::IMREAD_UNCHANGED));
        }));
    Timed(benchmark::RegisterBenchmark(
        (kOpenPrefix + picture.name).c_str(), [&picture](benchmark::State& state) {
            const std::string& path = WrittenPath(picture);
            for (auto _ : state)
                benchmark::DoNotOptimize(
                    OpenPicture(path, DecodedRelease::AfterConversion, Showing::No));
        }));
    Timed(benchmark::RegisterBenchmark(
        (kOpenAndShowPrefix + picture.name).c_str(), [&picture](benchmark::State& state) {
            const std::string& path = WrittenPath(picture);
            for (auto _ : state)
                benchmark::DoNotOptimize(
                    OpenPicture(path, DecodedRelease::AfterConversion, Showing::Yes));
        }));
}

// Each step alone on a picture decoded before the timing starts: where the time goes.
void RegisterSteps(const BenchPicture& picture) {
    Timed(benchmark::RegisterBenchmark(("Step/ToWorkingImage/" + picture.name).c_str(),
                                       [&picture](benchmark::State& state) {
                                           const std::string& path = WrittenPath(picture);
                                           const cv::Mat decoded = DecodePicture(path);
                                           for (auto _ : state)
                                               benchmark::DoNotOptimize(ToWorkingImage(decoded));
                                       }));
    Timed(benchmark::RegisterBenchmark(
        ("Step/IplImage2Bitmap/" + picture.name).c_str(), [&picture](benchmark::State& state) {
            const std::string& path = WrittenPath(picture);
            const cv::Mat working = ToWorkingImage(DecodePicture(path));
            for (auto _ : state) {
                QImage bitmap;
                IplImage2Bitmap(working, bitmap);
                benchmark::DoNotOptimize(bitmap);
            }
        }));
    Timed(benchmark::RegisterBenchmark(
        ("Step/DetectObjectBox/" + picture.name).c_str(), [&picture](benchmark::State& state) {
            const std::string& path = WrittenPath(picture);
            const cv::Mat working = ToWorkingImage(DecodePicture(path));
            for (auto _ : state)
                benchmark::DoNotOptimize(DetectObjectBox(working, kSkyThreshold));
        }));
}

// Growth of the resident set over one opening, from the peak the kernel keeps.
void MeasurePeak(benchmark::State& state, const BenchPicture& picture, DecodedRelease release) {
    const std::string& path = WrittenPath(picture);
    for (auto _ : state) {
        const int64_t before = ResidentBytes();
        if (!ResetPeakResident())
            state.SkipWithError("the kernel does not reset the peak resident set");
        benchmark::DoNotOptimize(OpenPicture(path, release, Showing::Yes));
        state.counters[kPeakCounter] = double(PeakResidentBytes() - before) / kBytesPerMB;
    }
    const double workingImage_MB =
        double(picture.width_px) * picture.height_px * kWorkingBytesPerPixel / kBytesPerMB;
    state.counters[kGoalCounter] = kPeakGoalInWorkingImages * workingImage_MB;
}

void RegisterPeakMemory(const BenchPicture& picture) {
    const std::pair<const char*, DecodedRelease> ways[] = {
        {"/decoded released after conversion", DecodedRelease::AfterConversion},
        {"/decoded kept to the end", DecodedRelease::AtTheEnd},
    };
    for (const auto& [suffix, release] : ways)
        benchmark::RegisterBenchmark((kPeakPrefix + picture.name + suffix).c_str(),
                                     [&picture, release = release](benchmark::State& state) {
                                         MeasurePeak(state, picture, release);
                                     })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

void RegisterOpeningBenchmarks() {
    // First, before the other runs leave memory around; the uncompressed TIFF, listed first.
    for (const BenchPicture& picture : BenchPictures())
        if (picture.depth == CV_16U) {
            RegisterPeakMemory(picture);
            break;
        }
    for (const BenchPicture& picture : BenchPictures())
        RegisterDecodeAndOpen(picture);
    for (const BenchPicture& picture : BenchPictures())
        if (picture.width_px * picture.height_px == kLargePicturePixels)
            RegisterSteps(picture);
}
