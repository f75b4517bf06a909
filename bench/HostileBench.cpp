// Hostile pictures in the window: the whole opening of a 24-megapixel picture of specks and
// one of sky noise at the detector's threshold (goal under 3 s each: the outline search must
// grow with the picture, not with the holes), the peak memory of opening the bombs, small
// files declaring a gigapixel (goal under 300 MB: refused from the header), the refusal of
// every other kind of hostile file (goals: under 1 s, under 100 MB above the window's own,
// each in a new window, the first of three cold), and the peak memory of opening files
// under 100 MB that the program reads (goal 1 GB).

#include "OpeningBench.h"

#include "BenchWindow.h"
#include "ProcessMemory.h"

#include "camera/SerVideo.h"
#include "support/FitsCards.h"
#include "support/FitsTestFiles.h"
#include "support/HostilePictureFiles.h"
#include "support/SerWriter.h"
#include "imaging/DiskDetector.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include <QLabel>

#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

constexpr double kBytesPerMB = 1e6;
constexpr double kBombGoal_MB = 300;
constexpr int kRepetitions = 3;
const cv::Size kLargePicture_px(6000, 4000);
constexpr double kSpeckShare = 0.2; // of the pixels, white
constexpr double kRefusedGoal_MB = 100;
constexpr double kReadGoal_MB = 1000; // a file under 100 MB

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

// One opening of the file in a new window, timed, and the peak resident growth over it
// against `goal_MB`; true when the window refused it.
bool OpenOnce(benchmark::State& state, const QString& path, double goal_MB) {
    TBenchWindow window;
    const int64_t before = ResidentBytes();
    if (!ResetPeakResident())
        state.SkipWithError("the kernel does not reset the peak resident set");
    window.OpenAndShow(path);
    state.counters[kPeakCounter] = double(PeakResidentBytes() - before) / kBytesPerMB;
    state.counters[kGoalCounter] = goal_MB;
    return window.Form().OpeningNoteLabel->text().startsWith("Not opened");
}

void RegisterBomb(const std::string& name, const hostile::Bytes& bytes) {
    benchmark::RegisterBenchmark((kPeakPrefix + name).c_str(),
                                 [name, bytes](benchmark::State& state) {
                                     const QString path = Written(name, bytes);
                                     for (auto _ : state)
                                         OpenOnce(state, path, kBombGoal_MB);
                                 })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

QString Sparse(const std::string& name, const hostile::Bytes& head, off_t size) {
    const QString path = Written(name, head);
    if (::truncate(QFile::encodeName(path).constData(), size) != 0)
        return {};
    return path;
}

QString Data(const std::string& name) {
    return QString(ORVALIS_TEST_DATA) + "/hostile/" + QString::fromStdString(name);
}

// What each hostile file is, made once when its benchmark first runs.
struct THostileCase {
    std::string Name;
    std::function<QString()> Make;
};

std::vector<THostileCase> RefusedFiles() {
    using fitscards::ImageCards;
    return {
        {"fits NAXIS 104", [] { return Data("naxis104.fits"); }},
        {"fits Rice code past its bytes", [] { return Data("rice-past-its-bytes.fits"); }},
        {"fits gzip tile cut short", [] { return Data("gzip-cut-short.fits"); }},
        {"fits 3 planes of 300 MP doubles",
         [] {
             return Written("doubles.fits", fitscards::Hdu(ImageCards(-64, {20000, 15000, 3})));
         }},
        {"png 4 GiB sparse",
         [] { return Sparse("sparse4g.png", hostile::PngBomb(100, 100), off_t(4) << 30); }},
        {"png 1 GiB of holes",
         [] { return Sparse("holes1g.png", hostile::PngBomb(100, 100), off_t(1) << 30); }},
        {"ser 2^31 frames over holes",
         [] {
             const hostile::Bytes head =
                 serfile::SerBytes({.Width = 1, .Height = 1, .FrameCount = 2147483647},
                                   {cv::Mat(1, 1, CV_8UC1, cv::Scalar(1))});
             return Sparse("frames.ser", head, off_t(SerHeaderBytes) + off_t(2147483647) * 9);
         }},
        {"/dev/zero", [] { return QStringLiteral("/dev/zero"); }},
    };
}

void RegisterOpening(const std::string& prefix, const THostileCase& file, bool refused) {
    benchmark::RegisterBenchmark(
        (prefix + file.Name).c_str(),
        [file, refused](benchmark::State& state) {
            const QString path = file.Make();
            for (auto _ : state)
                if (OpenOnce(state, path, refused ? kRefusedGoal_MB : kReadGoal_MB) != refused)
                    state.SkipWithError(refused ? "the file was not refused"
                                                : "the file did not open");
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kRepetitions);
}

// Files under 100 MB the program reads: a 90 MB FITS, a 100 MB video, and a 1.3 MB TIFF of
// 268 megapixels (within the pixels opened, so its opening needs what its pixels need).
std::vector<THostileCase> ReadFiles() {
    return {
        {"fits 7500x6000 16-bit 90 MB",
         [] {
             const cv::Mat noise = cv::Mat(6000, 7500, CV_16UC1, cv::Scalar(3000));
             return Written("large.fits",
                            fitsfile_test::FitsBytes(
                                Folder().filePath("scratch.fits").toStdString(), {noise}, {}));
         }},
        {"ser 48 frames 1936x1096 16-bit 100 MB",
         [] {
             const cv::Mat frame(1096, 1936, CV_16UC1, cv::Scalar(3000));
             return Written("long.ser",
                            serfile::SerBytes({.Width = 1936, .Height = 1096, .Bits = 16},
                                              std::vector<cv::Mat>(48, frame)));
         }},
        {"tiff 16384x16384 colour 1.3 MB",
         [] {
             cv::Mat picture(16384, 16384, CV_8UC3, cv::Scalar::all(0));
             cv::circle(picture, {8192, 8192}, 4096, cv::Scalar::all(200), cv::FILLED);
             std::vector<uint8_t> tiff;
             cv::imencode(".tif", picture, tiff, {cv::IMWRITE_TIFF_COMPRESSION, 8});
             return Written("bomb268.tif", tiff);
         }},
    };
}

} // namespace

void RegisterHostileBenchmarks() {
    for (const THostileCase& file : RefusedFiles())
        RegisterOpening(kRefusePrefix, file, true);
    for (const THostileCase& file : ReadFiles())
        RegisterOpening(kPeakPrefix, file, false);
    RegisterBomb("bomb.png 32768x32768", hostile::PngBomb(32768, 32768));
    RegisterBomb("bomb.tif 1048576x1024", hostile::TiffBomb(1048576, 1024));
    RegisterHostileOpening("specks 6000x4000", Specks);
    RegisterHostileOpening("noise 6000x4000", NoiseAtTheThreshold);
}
