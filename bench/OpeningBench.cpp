// Opening a picture end to end in the program's window against a bare decode of the same
// file, the cost of each step on the 24-megapixel pictures, the precise limb fit alone, and
// the memory an opening of the 16-bit TIFF takes.

#include "OpeningBench.h"

#include "BenchPictures.h"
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

namespace {

constexpr int kRepetitions = 3; // the median of three resists the other users of the machine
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
    const QString path = QtPath(WrittenPath(picture));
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
    }
    const double workingImage_MB =
        double(picture.width_px) * picture.height_px * kWorkingBytesPerPixel / kBytesPerMB;
    state.counters[kGoalCounter] = kPeakGoalInWorkingImages * workingImage_MB;
}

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
    for (const BenchPicture& picture : BenchPictures())
        RegisterDecodeAndOpen(picture);
    for (const BenchPicture& picture : BenchPictures())
        if (picture.width_px * picture.height_px == kLargePicturePixels)
            RegisterSteps(picture);
}
