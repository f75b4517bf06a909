// The precise limb fit alone on the 24-megapixel pictures the accuracy command times: the
// Sun, Mars in phase and Jupiter, each rendered once when its benchmark first runs.

#include "OpeningBench.h"

#include "tools/accuracy/TimingScenes.h"
#include "workflow/PreciseStage.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/mat.hpp>

#include <string>

namespace {

// Saturn's ring-plane fits have their own timing in the accuracy command.
bool OnSaturn(const TTimingCase& timed) {
    return timed.Scene.Rings;
}

void LimbFit24MP(benchmark::State& state, const TTimingCase& timed) {
    const cv::Mat picture = RenderSyntheticPlanet(timed.Scene);
    for (auto _ : state) {
        const TPreciseOutcome outcome = FitPreciseModel(picture, timed.Model);
        if (!outcome.Fit) {
            state.SkipWithError("the limb fit gave no result");
            break;
        }
        benchmark::DoNotOptimize(outcome.Fit->Diameter_px);
    }
}

} // namespace

void RegisterLimbFitBenchmarks() {
    for (const TTimingCase& timed : TimingCases()) {
        if (OnSaturn(timed)) {
            continue;
        }
        benchmark::RegisterBenchmark((kLimbFit24MPPrefix + timed.Name).c_str(), LimbFit24MP, timed)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(3)
            ->ReportAggregatesOnly();
    }
}
