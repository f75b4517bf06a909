// The window while a 24-megapixel 16-bit TIFF opens: how long its event loop stalls at most
// (a timer probe counts the gaps between its ticks) and how soon the opening's result shows.

#include "OpeningBench.h"

#include "BenchPictures.h"
#include "BenchWindow.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/hal/interface.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

constexpr int kProbeInterval_ms = 1; // finer than any stall worth telling
constexpr int kOpenings = 3;

struct TProbe {
    double Shown_ms = 0;   // from the click to the result shown, the busy cursor gone
    double Settled_ms = 0; // to the precise fit landed, its result shown
    double LongestStall_ms = 0;
};

// One "Open Image" while a precise timer ticks; returns once the precise fit has landed too.
TProbe ProbeOneOpening(TBenchWindow& window, const QString& path) {
    TMainForm& form = window.Form();
    TProbe probe;
    QElapsedTimer clock;
    qint64 last_tick_ns = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(kProbeInterval_ms);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now_ns = clock.nsecsElapsed();
        probe.LongestStall_ms = std::max(probe.LongestStall_ms, (now_ns - last_tick_ns) / 1e6);
        last_tick_ns = now_ns;
        if (probe.Shown_ms == 0 && !form.OpeningBusy())
            probe.Shown_ms = now_ns / 1e6;
    });
    QEventLoop settled;
    QObject::connect(&form, &TMainForm::OpeningSettled, &settled, &QEventLoop::quit);
    clock.start();
    ticks.start();
    form.OpenPictureFile(path); // the one opening every way of choosing a picture runs
    settled.exec();
    QCoreApplication::processEvents(); // the last repaint and tick
    probe.Settled_ms = clock.nsecsElapsed() / 1e6;
    ticks.stop();
    return probe;
}

void RegisterResponsiveOpening(const BenchPicture& picture) {
    benchmark::RegisterBenchmark(
        (kResponsivePrefix + picture.name).c_str(),
        [&picture](benchmark::State& state) {
            const QString path = QFile::decodeName(QByteArray::fromStdString(PathOf(picture)));
            TBenchWindow window;
            double longest_ms = 0;
            std::vector<double> settled_ms;
            for (auto _ : state) {
                const TProbe probe = ProbeOneOpening(window, path);
                longest_ms = std::max(longest_ms, probe.LongestStall_ms);
                settled_ms.push_back(probe.Settled_ms);
                state.SetIterationTime(probe.Shown_ms / 1e3);
            }
            state.counters[kStallCounter] = longest_ms;
            std::sort(settled_ms.begin(), settled_ms.end());
            state.counters[kSettledCounter] = settled_ms[settled_ms.size() / 2];
            if (window.Form().PlanetImage.size() != QSize(picture.width_px, picture.height_px))
                state.SkipWithError("the window did not open the picture");
        })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kOpenings);
}

} // namespace

void RegisterResponsivenessBenchmarks() {
    for (const BenchPicture& picture : BenchPictures())
        if (picture.depth == CV_16U) // the 16-bit TIFFs, uncompressed and LZW
            RegisterResponsiveOpening(picture);
    RegisterResponsiveOpening(FittedPicture()); // its precise result shows too
}
