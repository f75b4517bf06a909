// One drag step of a manual measurement and one scroll redraw, at 640 x 480 and at
// 6000 x 4000, drawn as the window draws them on its shown bitmap and its magnifier, less
// the widget's repaint of the areas drawn. The same points and pointer at both sizes, so
// the two figures differ only by what the picture's size costs.

#include "OpeningBench.h"

#include "measure/Canvas.h"
#include "measure/Magnifier.h"
#include "measure/Overlays.h"
#include "measure/RestorableBitmap.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace {

const QString kFirstPointLabel = QStringLiteral("P1");
constexpr TPoint kPoint1{120, 240};
constexpr TPoint kPoint2{520, 244};
constexpr int kPointerSweep_px = 32; // the pointer walks right and back, one pixel a step
const TCvBox2D kDetectedBox{{320, 242}, {400, 396}, -1.5f};

// The opened picture, PlanetImage: a grey ramp, so restores copy real bytes.
QImage PlanetImage(int width, int height) {
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < picture.bytesPerLine(); ++x)
            line[x] = uchar((x + y) & 0x7F);
    }
    return picture;
}

TOverlayState Overlays(TPoint point2, TPoint anchor) {
    return {kPoint1, point2, kDetectedBox, /*ShowBox=*/true, anchor};
}

// As the window's mouse move: restore, line and text, magnifier, the first point's marker.
void DragStep(benchmark::State& state) {
    const QImage planet = PlanetImage(int(state.range(0)), int(state.range(1)));
    TRestorableBitmap shown;
    shown.Assign(planet);
    QImage magnifier = BlankMagnifierBitmap();
    int step = 0;
    for (auto _ : state) {
        const int offset = step++ % (2 * kPointerSweep_px);
        const TPoint pointer{
            kPoint2.X + (offset < kPointerSweep_px ? offset : 2 * kPointerSweep_px - offset),
            kPoint2.Y};
        shown.Restore(planet);
        TCanvas canvas = shown.Canvas();
        DrawDragLine(canvas, Overlays(UnsetPoint, {0, 0}), pointer);
        TCanvas view(magnifier);
        DrawMagnifierView(view, planet, pointer);
        SetMarkerStyle(canvas);
        DrawPointMarker(canvas, kPoint1, kFirstPointLabel);
        benchmark::DoNotOptimize(shown.Image().constBits());
    }
}

// As the window's scroll handlers: restore, the information block at the new corner and
// both markers.
void ScrollRedraw(benchmark::State& state) {
    const QImage planet = PlanetImage(int(state.range(0)), int(state.range(1)));
    TRestorableBitmap shown;
    shown.Assign(planet);
    int step = 0;
    for (auto _ : state) {
        const TPoint anchor{0, step++ % kPointerSweep_px};
        shown.Restore(planet);
        TCanvas canvas = shown.Canvas();
        DrawScrolledInformation(canvas, Overlays(kPoint2, anchor));
        DrawBothMarkers(canvas, kPoint1, kPoint2);
        benchmark::DoNotOptimize(shown.Image().constBits());
    }
}

} // namespace

void RegisterOverlayBenchmarks() {
    using Step = void (*)(benchmark::State&);
    const std::pair<std::string, Step> steps[] = {{kDragPrefix, DragStep},
                                                  {kScrollPrefix, ScrollRedraw}};
    for (const auto& [name, step] : steps)
        benchmark::RegisterBenchmark(name.c_str(), step)
            ->Args({640, 480})
            ->Args({6000, 4000})
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
}
