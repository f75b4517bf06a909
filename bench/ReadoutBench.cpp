// The readout pass and the physical ephemeris alone. The drag step of a manual measurement
// and the scroll redraw at 24 megapixels wait for the picture in the window (the overlays,
// the magnifier, the manual measurement): their goals are under 2 ms at 24 megapixels and
// at most twice the 640 x 480 figure.

#include "astro/AstropyUnit.h"
#include "measure/FocalLength.h"
#include "measure/Readout.h"

#include <QLocale>
#include <benchmark/benchmark.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

// A fixed local instant and place (the window's default place): 2014-02-10 22:00.
constexpr int kYear = 2014, kMonth = 2, kDay = 10, kHour = 22, kMinute = 0;
const std::string kLongitudeText = "127.031863";
const std::string kLatitudeText = "37.515230";
// The measuring points and optics the focal length is recomputed from at the pass's end.
constexpr TPoint kPoint1{100, 240}, kPoint2{500, 240};
const std::string kPixelSizeText = "3.75";
const std::string kApertureText = "203";

// One pass as the window runs it for one target, less writing the texts into its fields:
// the instant, its UT text, the readout, the focal length.
void ReadoutPass(benchmark::State& state) {
    const int target = int(state.range(0));
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    for (auto _ : state) {
        const std::optional<TReadoutInstant> instant =
            ReadoutInstant(kYear, kMonth, kDay, kHour, kMinute);
        if (!instant)
            throw std::logic_error("the benchmark's instant does not exist");
        benchmark::DoNotOptimize(UniversalTimeText(instant->UT, locale));
        const TReadout readout = ComputeReadout(*instant, target, kLongitudeText, kLatitudeText);
        benchmark::DoNotOptimize(CompositeFocalLength(kPoint1, kPoint2, readout.ADArcSec,
                                                      ReadOptics(kPixelSizeText, kApertureText)));
    }
    state.SetLabel(Targets().at(size_t(target)).Text);
}

BENCHMARK(ReadoutPass)
    ->ArgName("target")
    ->DenseRange(0, TargetCount - 1)
    ->Unit(benchmark::kMicrosecond);

// The planet numbers the readout asks for: Sun, Mercury, Venus, Mars, Jupiter, Saturn.
void PhysicalEphemerisAlone(benchmark::State& state) {
    const int planet = int(state.range(0));
    TPhysicalEphemeris result;
    for (auto _ : state) {
        PhysicalEphemeris(planet, kYear, kMonth, kDay, kHour - 9, kMinute, result);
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

} // namespace
