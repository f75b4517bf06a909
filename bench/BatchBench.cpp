// orvalis-cli's batch: a SER video measured frame by frame with one job and with every core
// (goal: at least 1.8 times the frames per second on 2 cores), a 12-bit video as fast as its
// 16-bit twin, and the opening of a 24-megapixel
// FITS with the specified steps against cfitsio's bare read of the same bytes (goal: at most
// 1.3 times).

#include "BenchPictures.h"
#include "FitsBenchBytes.h"
#include "ProcessMemory.h"
#include "support/SerWriter.h"
#include "workflow/JobCount.h"

#include "cli/CliRun.h"
#include "cli/CommandLine.h"
#include "imaging/PictureDecoding.h"
#include "workflow/PictureOpening.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>
#include <sched.h>
#include <unistd.h>

#include <QFile>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

constexpr int VideoFrames = 24;
constexpr int VideoWidth = 640, VideoHeight = 480;

std::filesystem::path BatchFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("orvalis_batch_" + std::to_string(::getpid()) + "_" + name);
}

// `frame` (grey, 8- or 16-bit) as a video of `bits` bits, with a time per frame.
void WriteTimedVideo(const std::string& path, const cv::Mat& frame, int bits) {
    serfile::TSerLayout layout{.Width = VideoWidth, .Height = VideoHeight, .Bits = bits};
    for (int i = 0; i < VideoFrames; ++i)
        layout.FrameTicks.push_back(serfile::Ticks(2015, 3, 1, 0, 0, i));
    serfile::WriteFile(path, serfile::SerBytes(layout, std::vector<cv::Mat>(VideoFrames, frame)));
}

// A grey 8-bit video of the bench disk, with a time per frame, written once.
const std::string& VideoPath() {
    static const std::string path = [] {
        const std::string written = BatchFile("video.ser").string();
        cv::Mat grey;
        cv::cvtColor(DiskOnSky(VideoWidth, VideoHeight, CV_8U), grey, cv::COLOR_BGR2GRAY);
        WriteTimedVideo(written, grey, 8);
        std::atexit([] { std::filesystem::remove(BatchFile("video.ser")); });
        return written;
    }();
    return path;
}

// The process held to its first core while it lives: one job's rate on one core, the base
// of linear scaling (its fit's own threads would otherwise take the other cores).
class TOneCore {
public:
    TOneCore() {
        ::sched_getaffinity(0, sizeof FSaved, &FSaved);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &FSaved)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~TOneCore() { ::sched_setaffinity(0, sizeof FSaved, &FSaved); }
    TOneCore(const TOneCore&) = delete;
    TOneCore& operator=(const TOneCore&) = delete;

private:
    cpu_set_t FSaved;
};

// `orvalis-cli measure VIDEO --target jupiter --json --jobs N`, its output discarded; with
// N = 1 on one core.
void SerMeasure(benchmark::State& state) {
    std::optional<TOneCore> oneCore;
    if (state.range(0) == 1) {
        oneCore.emplace();
    }
    const int jobs = state.range(0) > 0 ? int(state.range(0)) : UsableCores();
    const TCliRequest request =
        ParseCommandLine({"measure", QString::fromStdString(VideoPath()), "--target", "jupiter",
                          "--json", "--jobs", QString::number(jobs)});
    for (auto _ : state) {
        std::ostringstream out, err;
        if (RunRequest(request, out, err, {}) != ExitSuccess) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * VideoFrames); // frames per second
    state.counters["jobs"] = jobs;
}
BENCHMARK(SerMeasure)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly();

// The bench disk as a 16-bit camera's grey video, or as a 12-bit camera's stored unshifted
// (PixelDepthPerPlane 12), its times in a trailer.
std::map<int, std::string>& DeepVideoPaths() {
    static std::map<int, std::string> paths;
    return paths;
}

const std::string& DeepVideoPath(int bits) {
    std::string& path = DeepVideoPaths()[bits];
    if (path.empty()) {
        if (DeepVideoPaths().size() == 1)
            std::atexit([] {
                for (const auto& [depth, written] : DeepVideoPaths())
                    std::filesystem::remove(written);
            });
        path = BatchFile("video" + std::to_string(bits) + ".ser").string();
        cv::Mat grey, samples;
        cv::cvtColor(DiskOnSky(VideoWidth, VideoHeight, CV_16U), grey, cv::COLOR_BGR2GRAY);
        grey.convertTo(samples, CV_16U, std::ldexp(1.0, bits - 16));
        WriteTimedVideo(path, samples, bits);
    }
    return path;
}

// The 12-bit video, measured on its own levels, against its 16-bit twin, measured as specified
// (goal: the same frames per second), one job per core.
void SerMeasureDepth(benchmark::State& state) {
    const std::string path = DeepVideoPath(int(state.range(0)));
    const TCliRequest request = ParseCommandLine(
        {"measure", QString::fromStdString(path), "--target", "jupiter", "--json"});
    for (auto _ : state) {
        std::ostringstream out, err;
        if (RunRequest(request, out, err, {}) != ExitSuccess ||
            out.str().find("\"used\":" + std::to_string(VideoFrames)) == std::string::npos) {
            state.SkipWithError(("not every frame measured: " + err.str()).c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * VideoFrames); // frames per second
}
BENCHMARK(SerMeasureDepth)->Arg(16)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

// A video of `frames` frames of the bench disk at 1936 x 1096 16-bit, written frame by frame.
std::string LongVideo(int frames) {
    constexpr int Width = 1936, Height = 1096;
    const std::string path = BatchFile("long" + std::to_string(frames) + ".ser").string();
    cv::Mat grey;
    cv::cvtColor(DiskOnSky(Width, Height, CV_16U), grey, cv::COLOR_BGR2GRAY);
    serfile::TSerLayout layout{.Width = Width, .Height = Height, .Bits = 16, .FrameCount = frames};
    layout.StartUtcTicks = serfile::Ticks(2015, 3, 1, 0, 0, 0);
    const serfile::Bytes header = serfile::SerBytes(layout, {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    for (int i = 0; i < frames; ++i)
        out.write(reinterpret_cast<const char*>(grey.data),
                  std::streamsize(grey.total() * grey.elemSize()));
    return path;
}

// Growth of the resident set while a whole video is measured frame by frame on every core:
// bounded by the frames in flight, the same for a short and a four times longer video.
void SerMeasurePeakMemory(benchmark::State& state) {
    const std::string path = LongVideo(int(state.range(0)));
    const TCliRequest request = ParseCommandLine(
        {"measure", QString::fromStdString(path), "--target", "jupiter", "--json"});
    for (auto _ : state) {
        std::ostringstream out, err;
        const int64_t before = ResidentBytes();
        if (!ResetPeakResident())
            state.SkipWithError("the kernel does not reset the peak resident set");
        if (RunRequest(request, out, err, {}) != ExitSuccess)
            state.SkipWithError(err.str().c_str());
        state.counters["peak_MB"] = double(PeakResidentBytes() - before) / 1e6;
    }
    state.counters["frame_MB"] = 1936.0 * 1096 * 2 / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(SerMeasurePeakMemory)->Arg(16)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

// The bench disk as a 6000 x 4000 unsigned 16-bit grey FITS, its bytes in memory.
const std::vector<uint8_t>& DiskFits() {
    static const std::vector<uint8_t> bytes = [] {
        cv::Mat grey;
        cv::cvtColor(DiskOnSky(6000, 4000, CV_16U), grey, cv::COLOR_BGR2GRAY);
        return FitsBytesOf(grey);
    }();
    return bytes;
}

void FitsDiskBareRead(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = DiskFits();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFitsBare(bytes, 4000, 6000).data);
}
BENCHMARK(FitsDiskBareRead)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

// The one opening of the same bytes with "Auto calculation" and no precise fit: decoding with
// the header's facts, the working image, detector, points and focal length.
void FitsDiskOpening(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = DiskFits();
    TOpeningRequest request;
    request.ADArcSec = 44.6;
    request.Optics = OpticsOf(3.75, 203);
    request.QuietDecoders = true;
    for (auto _ : state) {
        const TOpening opening = OpenPicture(PictureBytes(bytes, "disk.fits"), request);
        if (!opening.FocalLength) {
            state.SkipWithError("the FITS disk was not measured");
            break;
        }
        benchmark::DoNotOptimize(opening.Bitmap.constBits());
    }
}
BENCHMARK(FitsDiskOpening)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

} // namespace
