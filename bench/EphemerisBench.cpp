// The astronomy of one readout pass. The whole pass (one per target, seven targets) needs
// the readout of the window's measure layer and joins here once it exists; the drag step
// of a manual measurement and the scroll redraw at 24 megapixels likewise wait for the
// overlays, the magnifier and the window.

#include "astro/AstropyUnit.h"

#include <benchmark/benchmark.h>

namespace {

// A fixed Universal Time: 2014-02-10 13:00.
constexpr int kYear = 2014, kMonth = 2, kDay = 10, kHour = 13, kMinute = 0;

// The planet numbers the readout asks for: Sun, Mercury, Venus, Mars, Jupiter, Saturn.
void PhysicalEphemerisAlone(benchmark::State& state) {
    const int planet = int(state.range(0));
    TPhysicalEphemeris result;
    for (auto _ : state) {
        PhysicalEphemeris(planet, kYear, kMonth, kDay, kHour, kMinute, result);
        benchmark::DoNotOptimize(result);
    }
}

BENCHMARK(PhysicalEphemerisAlone)
    ->ArgName("planet")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);

// Readout pass per target: to come with the readout (goal: a pass under 100 us).
// Drag step at 640 x 480 and 6000 x 4000: to come with the manual measurement (goal: under
// 2 ms at 24 megapixels and at most twice the 640 x 480 figure).
// Scroll redraw at 24 megapixels: to come with the window (same goal as the drag step).

} // namespace
