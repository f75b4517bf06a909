// Opening a picture end to end in the program's window against a bare decode of the same
// file, the cost of each step on the 24-megapixel pictures, the precise limb fit alone, and
// the memory an opening of the 16-bit TIFF takes.

#include "OpeningBench.h"

#include "BenchPictures.h"
#include "BenchScenes.h"
#include "BenchWindow.h"
#include "ProcessMemory.h"

#include "imaging/DiskDetector.h"
#include "imaging/PictureDecoding.h"
#include "imaging/WorkingBitmap.h"
#include "imaging/WorkingLevels.h"
#include "measure/Readout.h"
#include "workflow/PreciseStage.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include <QFile>
#include <QLabel>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

constexpr int kRepetitions = 3; // the median of three resists the other users of the machine
constexpr int kLargePicturePixels = 6000 * 4000;
constexpr double kBytesPerMB = 1e6;
constexpr int kWorkingBytesPerPixel = 3;
constexpr double kPeakGoalInWorkingImages = 5; // the goal: five 8-bit pictures

// Idle before each cold opening: long enough for a virtual machine's host to take freed
// pages back, so the opening faults in fresh memory as a first opening does.
constexpr auto kColdIdle = std::chrono::seconds(2);
constexpr int kColdOpenings = 3;
// The fitted picture of the peak memory: a 1400 px Jupiter, as the window's target.
constexpr double kFittedRadius_px = 700;

benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* benchmark) {
    return benchmark->Unit(benchmark::kMillisecond)
        ->UseRealTime() // the image library may use several threads
        ->Repetitions(kRepetitions)
        ->ComputeStatistics("min", MinimumOf)
        ->ComputeStatistics("max", MaximumOf)
        ->ReportAggregatesOnly(true);
}

// Each iteration after kColdIdle, the idle outside the timing.
template <typename Body> void Cold(benchmark::State& state, Body&& body) {
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(kColdIdle);
        state.ResumeTiming();
        body();
    }
}

benchmark::internal::Benchmark* TimedCold(benchmark::internal::Benchmark* benchmark) {
    return benchmark->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kColdOpenings)
        ->ComputeStatistics("min", MinimumOf)
        ->ComputeStatistics("max", MaximumOf)
        ->ReportAggregatesOnly(true);
}

// A benchmark whose opening failed must not report a figure: the window swallows failures,
// so its bitmap tells.
void RequireOpened(benchmark::State& state, TBenchWindow& window, const BenchPicture& picture) {
    if (window.Form().PlanetImage.size() != QSize(picture.width_px, picture.height_px) ||
        !window.Errors().isEmpty())
        state.SkipWithError("the window did not open the picture");
}

QString QtPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

void RegisterDecodeAndOpen(const BenchPicture& picture) {
    Timed(benchmark::RegisterBenchmark(
        (kDecodePrefix + picture.name).c_str(), [&picture](benchmark::State& state) {
            const std::string& path = WrittenPath(picture);
            for (auto _ : state)
                benchmark::DoNotOptimize(cv::imread(path, cv::IMREAD_UNCHANGED));
        }));
    Timed(benchmark::RegisterBenchmark((kOpenPrefix + picture.name).c_str(),
                                       [&picture](benchmark::State& state) {
                                           const std::string& path = WrittenPath(picture);
                                           TBenchWindow window;
                                           for (auto _ : state)
                                               window.Load(path);
                                           RequireOpened(state, window, picture);
                                       }));
    Timed(benchmark::RegisterBenchmark((kOpenAndShowPrefix + picture.name).c_str(),
                                       [&picture](benchmark::State& state) {
                                           const QString path = QtPath(WrittenPath(picture));
                                           TBenchWindow window;
                                           for (auto _ : state)
                                               window.OpenAndShow(path);
                                           RequireOpened(state, window, picture);
                                       }));
    TimedCold(benchmark::RegisterBenchmark(
        (kDecodeColdPrefix + picture.name).c_str(), [&picture](benchmark::State& state) {
            const std::string& path = WrittenPath(picture);
            Cold(state, [&] { benchmark::DoNotOptimize(cv::imread(path, cv::IMREAD_UNCHANGED)); });
        }));
    TimedCold(benchmark::RegisterBenchmark((kOpenColdPrefix + picture.name).c_str(),
                                           [&picture](benchmark::State& state) {
                                               const std::string& path = WrittenPath(picture);
                                               TBenchWindow window;
                                               Cold(state, [&] { window.Load(path); });
                                               RequireOpened(state, window, picture);
                                           }));
    Timed(benchmark::RegisterBenchmark(
        (kFitPrefix + picture.name).c_str(), [&picture](benchmark::State& state) {
            const cv::Mat decoded = DecodePicture(WrittenPath(picture));
            TBenchWindow window;
            std::optional<TPreciseRequest> request = window.Form().PreciseRequest();
            if (request) {
                request->TargetIndex = SunTarget; // the pictures' disk is round
            }
            for (auto _ : state)
                if (!request || !FitPrecise(decoded, *request).Fit)
                    state.SkipWithError("no limb fitted");
        }));
}

// Each step alone on a picture decoded before the timing starts: where the time goes.
void RegisterSteps(const BenchPicture& picture) {
    Timed(benchmark::RegisterBenchmark(
        ("Step/WorkingBitmap/" + picture.name).c_str(), [&picture](benchmark::State& state) {
            const cv::Mat decoded = DecodePicture(WrittenPath(picture));
            for (auto _ : state)
                benchmark::DoNotOptimize(WorkingBitmap(decoded));
        }));
    Timed(benchmark::RegisterBenchmark(
        ("Step/WorkingLevels/" + picture.name).c_str(), [&picture](benchmark::State& state) {
            const cv::Mat decoded = DecodePicture(WrittenPath(picture));
            for (auto _ : state)
                benchmark::DoNotOptimize(WorkingLevelsOf(decoded));
        }));
    Timed(benchmark::RegisterBenchmark(
        ("Step/DetectObjectBox/" + picture.name).c_str(), [&picture](benchmark::State& state) {
            const QImage bitmap = WorkingBitmap(DecodePicture(WrittenPath(picture)));
            for (auto _ : state)
                benchmark::DoNotOptimize(
                    DetectObjectBox(WorkingImageOf(bitmap), OpeningDetectionThreshold));
        }));
}

// Growth of the resident set over one opening in the window, from the peak the kernel
// keeps: the first picture of a new window, or a second one over it.
void MeasurePeak(benchmark::State& state, const BenchPicture& picture, bool overAnOpenPicture) {
    const QString path = QtPath(PathOf(picture));
    for (auto _ : state) {
        TBenchWindow window;
        if (overAnOpenPicture)
            window.OpenAndShow(path);
        const int64_t before = ResidentBytes();
        if (!ResetPeakResident())
            state.SkipWithError("the kernel does not reset the peak resident set");
        window.OpenAndShow(path);
        state.counters[kPeakCounter] = double(PeakResidentBytes() - before) / kBytesPerMB;
        RequireOpened(state, window, picture);
        if (picture.rendered && !window.Form().PreciseLabel->text().contains("precise FL"))
            state.SkipWithError("the window fitted no limb");
    }
    const double workingImage_MB =
        double(picture.width_px) * picture.height_px * kWorkingBytesPerPixel / kBytesPerMB;
    state.counters[kGoalCounter] = kPeakGoalInWorkingImages * workingImage_MB;
}

} // namespace

// The bench disk's fit ends in scattered points: this picture's succeeds.
const BenchPicture& FittedPicture() {
    static const BenchPicture picture = [] {
        BenchPicture fitted{"Jupiter 1400 px 16-bit TIFF", "", 6000, 4000, CV_16U, {}, true};
        const TSynthScene scene =
            BenchJupiter(fitted.width_px, fitted.height_px, kFittedRadius_px, 16, 3);
        fitted.path = (std::filesystem::path(WrittenPath(BenchPictures().front())).parent_path() /
                       "fitted-jupiter.tif")
                          .string();
        cv::imwrite(fitted.path, RenderSyntheticPlanet(scene), {cv::IMWRITE_TIFF_COMPRESSION, 1});
        return fitted;
    }();
    return picture;
}

const std::string& PathOf(const BenchPicture& picture) {
    return picture.rendered ? picture.path : WrittenPath(picture);
}

namespace {

void RegisterPeakMemory(const BenchPicture& picture) {
    const std::pair<const char*, bool> ways[] = {
        {"/first picture of the window", false},
        {"/over an open picture", true},
    };
    for (const auto& [suffix, over] : ways)
        benchmark::RegisterBenchmark(
            (kPeakPrefix + picture.name + suffix).c_str(),
            [&picture, over = over](benchmark::State& state) { MeasurePeak(state, picture, over); })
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
    RegisterPeakMemory(FittedPicture());
    Timed(benchmark::RegisterBenchmark(
        (kDecodePrefix + FittedPicture().name).c_str(), [](benchmark::State& state) {
            const std::string& path = PathOf(FittedPicture());
            for (auto _ : state)
                benchmark::DoNotOptimize(cv::imread(path, cv::IMREAD_UNCHANGED));
        }));
    for (const BenchPicture& picture : BenchPictures())
        RegisterDecodeAndOpen(picture);
    for (const BenchPicture& picture : BenchPictures())
        if (picture.width_px * picture.height_px == kLargePicturePixels)
            RegisterSteps(picture);
}
