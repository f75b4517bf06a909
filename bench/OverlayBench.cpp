// One drag step of a manual measurement and one scroll redraw in the program's real window,
// offscreen, at 640 x 480 and at 6000 x 4000, each with the widget's repaint of what it drew.
// The same points and pointer at both sizes (a measurement by hand, not the one across the
// detected disk, whose line grows with the disk), so the two figures differ only by what
// the picture's size costs.

#include "OpeningBench.h"

#include "BenchPictures.h"
#include "BenchWindow.h"

#include <QFile>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <opencv2/core/hal/interface.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr int kPoint1X = 120, kPoint1Y = 240;
constexpr int kPointerX = 520, kPointerY = 244;
constexpr int kPointerSweep_px = 32; // the pointer walks right and back, one pixel a step

// The 8-bit colour picture of that size, written on first use.
QString PicturePath(int width, int height) {
    for (const BenchPicture& picture : BenchPictures())
        if (picture.width_px == width && picture.height_px == height && picture.depth == CV_8U)
            return QFile::decodeName(QByteArray::fromStdString(WrittenPath(picture)));
    throw std::invalid_argument("no 8-bit benchmark picture of that size");
}

// A window showing the picture of the benchmark's size, opened with "Auto calculation".
bool ShowPicture(benchmark::State& state, TBenchWindow& window) {
    const QSize size(int(state.range(0)), int(state.range(1)));
    window.OpenAndShow(PicturePath(size.width(), size.height()));
    if (window.Form().PlanetImage.size() == size && window.Errors().isEmpty())
        return true;
    state.SkipWithError("the window did not open the picture");
    return false;
}

int SweptX(int step) {
    const int offset = step % (2 * kPointerSweep_px);
    return kPointerX + (offset < kPointerSweep_px ? offset : 2 * kPointerSweep_px - offset);
}

// One mouse move of a drag as the window handles it (restore, line and text, magnifier,
// the first point's marker), then the repaint.
void DragStep(benchmark::State& state) {
    TBenchWindow window;
    if (!ShowPicture(state, window))
        return;
    window.Press(kPoint1X, kPoint1Y);
    window.Move(kPointerX, kPointerY);
    TBenchWindow::Repaint();
    int step = 1;
    for (auto _ : state) {
        window.Move(SweptX(step++), kPointerY);
        TBenchWindow::Repaint();
    }
    window.Release(kPointerX, kPointerY);
}

// A measurement by hand between the benchmarks' two points, the same at every size.
void MeasureByHand(TBenchWindow& window) {
    window.Press(kPoint1X, kPoint1Y);
    window.Move(kPointerX, kPointerY);
    window.Release(kPointerX, kPointerY);
    TBenchWindow::Repaint();
}

// The scroll handler as the box calls it after a scroll (restore, the measuring line and
// the information block at the visible corner, both markers), then the repaint.
void ScrollRedraw(benchmark::State& state) {
    TBenchWindow window;
    if (!ShowPicture(state, window))
        return;
    MeasureByHand(window);
    TScrollBox* box = window.Form().ScrollBox1;
    for (auto _ : state) {
        box->OnScrollVert()(box);
        TBenchWindow::Repaint();
    }
}

// One step of the vertical scroll bar at 24 megapixels: the content moves, the handler
// redraws, the box repaints what it shows.
void ScrollStep(benchmark::State& state) {
    TBenchWindow window;
    if (!ShowPicture(state, window))
        return;
    MeasureByHand(window);
    QScrollBar* bar = window.Form().ScrollBox1->verticalScrollBar();
    if (bar->maximum() < kPointerSweep_px) {
        state.SkipWithError("the picture does not scroll");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        bar->setValue(SweptX(step++) - kPointerX);
        TBenchWindow::Repaint();
    }
}

benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* benchmark) {
    return benchmark->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

} // namespace

void RegisterOverlayBenchmarks() {
    using Step = void (*)(benchmark::State&);
    const std::pair<std::string, Step> steps[] = {{kDragPrefix, DragStep},
                                                  {kScrollPrefix, ScrollRedraw}};
    for (const auto& [name, step] : steps)
        Timed(
            benchmark::RegisterBenchmark(name.c_str(), step)->Args({640, 480})->Args({6000, 4000}));
    Timed(benchmark::RegisterBenchmark(kScrollStepPrefix.c_str(), ScrollStep)->Args({6000, 4000}));
}
