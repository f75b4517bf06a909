// Hostile pictures in the window: the whole opening of a 24-megapixel picture of specks and
// one of sky noise at the detector's threshold (goal under 3 s each: the outline search must
// grow with the picture, not with the holes), and the peak memory of opening the bombs,
// small files declaring a gigapixel (goal under 300 MB: refused from the header).

#include "OpeningBench.h"

#include "BenchWindow.h"
#include "ProcessMemory.h"

#include "imaging/DiskDetector.h"
#include "support/HostilePictureFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include <fstream>
#include <string>

namespace {

constexpr double kBytesPerMB = 1e6;
constexpr double kBombGoal_MB = 300;
constexpr int kRepetitions = 3;
const cv::Size kLargePicture_px(6000, 4000);
constexpr double kSpeckShare = 0.2; // of the pixels, white

const QTemporaryDir& Folder() {
    static const QTemporaryDir folder;
    return folder;
}

QString Written(const std::string& name, const hostile::Bytes& bytes) {
    const QString path = Folder().filePath(QString::fromStdString(name));
    std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Sky noise of mean grey at the threshold, from a fixed seed.
cv::Mat NoiseAtTheThreshold() {
    cv::Mat picture(kLargePicture_px, CV_8UC3);
    cv::RNG fixedSeed(24);
    fixedSeed.fill(picture, cv::RNG::UNIFORM, 0, 2 * OpeningDetectionThreshold + 1);
    return picture;
}

// White specks on black, one pixel each, a fifth of the pixels: smoothed, they join into
// one region with holes by the million.
cv::Mat Specks() {
    cv::Mat share(kLargePicture_px, CV_32F);
    cv::RNG fixedSeed(16);
    fixedSeed.fill(share, cv::RNG::UNIFORM, 0, 1);
    cv::Mat grey = (share < kSpeckShare);
    cv::Mat picture;
    cv::merge(std::vector<cv::Mat>(3, grey), picture);
    return picture;
}

void RegisterHostileOpening(const std::string& name, cv::Mat (*make)()) {
    benchmark::RegisterBenchmark((kOpenHostilePrefix + name).c_str(),
                                 [name, make](benchmark::State& state) {
                                     const QString path =
                                         Written(name + ".png", hostile::Encoded(".png", make()));
                                     TBenchWindow window;
                                     for (auto _ : state)
                                         window.OpenAndShow(path);
                                     if (window.Form().PlanetImage.size() !=
                                         QSize(kLargePicture_px.width, kLargePicture_px.height))
                                         state.SkipWithError("the window did not open the picture");
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
}

void RegisterBomb(const std::string& name, const hostile::Bytes& bytes) {
    benchmark::RegisterBenchmark(
        (kPeakPrefix + name).c_str(),
        [name, bytes](benchmark::State& state) {
            const QString path = Written(name, bytes);
            for (auto _ : state) {
                TBenchWindow window;
                const int64_t before = ResidentBytes();
                if (!ResetPeakResident())
                    state.SkipWithError("the kernel does not reset the peak resident set");
                window.OpenAndShow(path);
                state.counters[kPeakCounter] = double(PeakResidentBytes() - before) / kBytesPerMB;
            }
            state.counters[kGoalCounter] = kBombGoal_MB;
        })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

void RegisterHostileBenchmarks() {
    RegisterBomb("bomb.png 32768x32768", hostile::PngBomb(32768, 32768));
    RegisterBomb("bomb.tif 1048576x1024", hostile::TiffBomb(1048576, 1024));
    RegisterHostileOpening("specks 6000x4000", Specks);
    RegisterHostileOpening("noise 6000x4000", NoiseAtTheThreshold);
}
