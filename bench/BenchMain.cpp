// Runs every benchmark, then prints the figures the goals are stated in: each opening
// against the bare decode of the same file, measured in the same run, the precise limb fit
// within it, the drag step and scroll redraw, the readout pass, and the peak memory of
// opening the 16-bit TIFF against its goal.

#include "OpeningBench.h"

#include "imaging/PictureMemory.h"
#include "workflow/JobCount.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr double kOpeningGoal = 1.3;    // at 24 megapixels, times the bare decode
constexpr double kFitsGoal = 1.5;       // a FITS opening, times cfitsio's read
constexpr double kPreciseShownGoal = 2; // the window's precise result, times the bare decode
constexpr double kScalingGoal = 0.9;    // frames per second on every core, of linear
constexpr double kReadoutGoal_us = 100;
const char* const kTimeZone = "Asia/Seoul";
const std::string kReadoutPrefix = "ReadoutPass";
constexpr double kStepGoal_us = 2000; // a drag step or scroll redraw at 24 megapixels
constexpr double kStepSizeGoal = 2;   // times the 640 x 480 figure
const std::string kSmallPictureArguments = "/640/480";
const std::string kLargePictureArguments = "/6000/4000";
const std::string kLargePictureTag = "6000x4000";

// Keeps the median time of every repeated benchmark and the counters of the others,
// while the console shows them as usual.
std::string NameWithArguments(const benchmark::BenchmarkReporter::Run& run) {
    const std::string& arguments = run.run_name.args;
    return run.run_name.function_name + (arguments.empty() ? "" : "/" + arguments);
}

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(::isatty(::fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[NameWithArguments(run)] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                spreads_[NameWithArguments(run)].first = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "max")
                spreads_[NameWithArguments(run)].second = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                for (const auto& [name, counter] : run.counters)
                    median_counters_[NameWithArguments(run)][name] = counter.value;
            if (run.run_type == Run::RT_Iteration &&
                run.run_name.function_name.rfind(kReadoutPrefix, 0) == 0)
                readout_us_.emplace_back(run.report_label, run.GetAdjustedRealTime());
            if (run.run_type == Run::RT_Iteration &&
                run.run_name.function_name.rfind(kResponsivePrefix, 0) == 0)
                shown_ms_[run.run_name.function_name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Iteration)
                for (const auto& [name, counter] : run.counters)
                    counters_[run.run_name.function_name][name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const {
        std::printf("\nSummary (%d cores this process may use; medians, (min to max) of the "
                    "repetitions)\n",
                    UsableCores());
        PrintOpenings();
        PrintCold();
        PrintCameraFiles();
        PrintResponsiveness();
        PrintStepGoal("drag step", kDragPrefix);
        PrintStepGoal("scroll redraw", kScrollPrefix);
        const auto scroll = medians_.find(kScrollStepPrefix + kLargePictureArguments);
        if (scroll != medians_.end())
            std::printf("  scroll bar step 6000x4000 %7.1f us, content moved (goal under %.0f us: "
                        "%s)\n",
                        scroll->second, kStepGoal_us,
                        scroll->second < kStepGoal_us ? "met" : "MISSED");
        for (const auto& [name, open_ms] : medians_)
            if (name.rfind(kOpenHostilePrefix, 0) == 0)
                std::printf("  open %-24s %8.1f ms (goal under %.0f ms: %s)\n",
                            name.substr(kOpenHostilePrefix.size()).c_str(), open_ms,
                            kOpenHostileGoal_ms, open_ms < kOpenHostileGoal_ms ? "met" : "MISSED");
        for (const auto& [name, refuse_ms] : medians_)
            if (name.rfind(kRefusePrefix, 0) == 0)
                std::printf("  refuse %-32s %7.1f ms (goal under %.0f ms: %s)\n",
                            name.substr(kRefusePrefix.size()).c_str(), refuse_ms, kRefuseGoal_ms,
                            refuse_ms < kRefuseGoal_ms ? "met" : "MISSED");
        for (const auto& [name, fit_ms] : medians_)
            if (name.rfind(kLimbFit24MPPrefix, 0) == 0)
                std::printf("  limb fit 24 MP, %-26s %7.1f ms (goal under %.0f ms: %s)\n",
                            name.substr(kLimbFit24MPPrefix.size()).c_str(), fit_ms,
                            kLimbFit24MPGoal_ms, fit_ms <= kLimbFit24MPGoal_ms ? "met" : "MISSED");
        for (const auto& [target, pass_us] : readout_us_)
            std::printf("  readout pass %-24s %6.1f us (goal %.0f us: %s)\n", target.c_str(),
                        pass_us, kReadoutGoal_us, pass_us <= kReadoutGoal_us ? "met" : "MISSED");
        for (const auto& [name, counters] : counters_) {
            const auto peak = counters.find(kPeakCounter);
            const auto goal = counters.find(kGoalCounter);
            if (peak == counters.end() || goal == counters.end())
                continue;
            std::printf("  %s: peak %.0f MB (goal %.0f MB: %s)\n", name.c_str(), peak->second,
                        goal->second, peak->second <= goal->second ? "met" : "MISSED");
        }
    }

private:
    // Each opening in the window against the bare decode of its file, with and without the
    // shown copy and the precise fit.
    void PrintOpenings() const {
        for (const auto& [name, open_ms] : medians_) {
            if (name.rfind(kOpenPrefix, 0) != 0)
                continue;
            const std::string picture = name.substr(kOpenPrefix.size());
            const auto decode = medians_.find(kDecodePrefix + picture);
            if (decode == medians_.end())
                continue;
            const double ratio = open_ms / decode->second;
            const bool hasGoal = picture.find(kLargePictureTag) != std::string::npos;
            std::printf("  open %-24s %8.1f ms%s, bare decode %8.1f ms%s: %.2f x%s\n",
                        picture.c_str(), open_ms, Spread(name).c_str(), decode->second,
                        Spread(decode->first).c_str(), ratio,
                        !hasGoal                ? ""
                        : ratio <= kOpeningGoal ? " (goal 1.3 x: met)"
                                                : " (goal 1.3 x: MISSED)");
            const auto shown = medians_.find(kOpenAndShowPrefix + picture);
            if (shown != medians_.end())
                std::printf("       with the shown copy %8.1f ms: %.2f x\n", shown->second,
                            shown->second / decode->second);
            // The precise fit joined the opening after its goal was set: both figures.
            const auto fit = medians_.find(kFitPrefix + picture);
            if (fit != medians_.end())
                std::printf("       of it the precise limb fit %8.1f ms; the opening without it "
                            "%8.1f ms: %.2f x\n",
                            fit->second, open_ms - fit->second,
                            (open_ms - fit->second) / decode->second);
        }
    }

    // " (min to max)" of a repeated benchmark, in its unit; empty without repetitions.
    std::string Spread(const std::string& name) const {
        const auto spread = spreads_.find(name);
        if (spread == spreads_.end())
            return "";
        char text[64];
        std::snprintf(text, sizeof text, " (%.1f to %.1f)", spread->second.first,
                      spread->second.second);
        return text;
    }

    // Each opening after 2 s idle against the bare decode after as long: the goal holds cold too.
    void PrintCold() const {
        for (const auto& [name, open_ms] : medians_) {
            if (name.rfind(kOpenColdPrefix, 0) != 0)
                continue;
            const std::string picture = name.substr(kOpenColdPrefix.size());
            const auto decode = medians_.find(kDecodeColdPrefix + picture);
            if (decode == medians_.end())
                continue;
            const double ratio = open_ms / decode->second;
            std::printf("  cold open %-19s %8.1f ms%s, bare decode %8.1f ms%s: %.2f x%s\n",
                        picture.c_str(), open_ms, Spread(name).c_str(), decode->second,
                        Spread(decode->first).c_str(), ratio,
                        picture.find(kLargePictureTag) == std::string::npos ? ""
                        : ratio <= kOpeningGoal                             ? " (goal 1.3 x: met)"
                                                : " (goal 1.3 x: MISSED)");
        }
    }

    // A FITS opening against cfitsio's read, and a video's frames on one job and on every core.
    void PrintCameraFiles() const {
        const auto fits = medians_.find("FitsDiskOpening");
        const auto bare = medians_.find("FitsDiskBareRead");
        if (fits != medians_.end() && bare != medians_.end())
            std::printf("  FITS 24 MP opening without the fit %7.1f ms%s, cfitsio's read %7.1f "
                        "ms%s: %.2f x (goal %.1f x: %s)\n",
                        fits->second, Spread(fits->first).c_str(), bare->second,
                        Spread(bare->first).c_str(), fits->second / bare->second, kFitsGoal,
                        fits->second / bare->second <= kFitsGoal ? "met" : "MISSED");
        const auto one = median_counters_.find("SerMeasure/1");
        const auto every = median_counters_.find("SerMeasure/0");
        if (one == median_counters_.end() || every == median_counters_.end())
            return;
        const double oneRate = one->second.at("items_per_second");
        const double everyRate = every->second.at("items_per_second");
        const double jobs = every->second.at("jobs");
        const double scaling = everyRate / (oneRate * jobs);
        std::printf("  SER frames %.1f /s on 1 job, %.1f /s on %.0f: %.0f %% of linear (goal "
                    "%.0f %%: %s)\n",
                    oneRate, everyRate, jobs, 100 * scaling, 100 * kScalingGoal,
                    scaling >= kScalingGoal || jobs < 2 ? "met" : "MISSED");
    }

    // A step at 640 x 480 and at 6000 x 4000: under 2 ms at the large size, and at most
    // twice the small figure.
    void PrintStepGoal(const char* what, const std::string& prefix) const {
        const auto small = medians_.find(prefix + kSmallPictureArguments);
        const auto large = medians_.find(prefix + kLargePictureArguments);
        if (small == medians_.end() || large == medians_.end())
            return;
        const double ratio = large->second / small->second;
        const bool met = large->second < kStepGoal_us && ratio <= kStepSizeGoal;
        std::printf("  %-13s 640x480 %7.1f us, 6000x4000 %7.1f us: %.2f x (goal under %.0f us "
                    "and %.0f x: %s)\n",
                    what, small->second, large->second, ratio, kStepGoal_us, kStepSizeGoal,
                    met ? "met" : "MISSED");
    }

    // The opening in the worker: shown within 1.3 x the bare decode, no stall over 100 ms.
    void PrintResponsiveness() const {
        for (const auto& [name, shown_ms] : shown_ms_) {
            const std::string picture = name.substr(kResponsivePrefix.size());
            const auto decode = medians_.find(kDecodePrefix + picture);
            const auto counters = counters_.find(name);
            if (decode == medians_.end() || counters == counters_.end())
                continue;
            const double ratio = shown_ms / decode->second;
            const double stall_ms = counters->second.at(kStallCounter);
            std::printf("  open %s in the worker: shown after %.1f ms, bare decode %.1f ms: %.2f x "
                        "(goal %.1f x: %s)\n"
                        "       longest stall of the window %6.1f ms (goal %.0f ms: %s)\n",
                        picture.c_str(), shown_ms, decode->second, ratio, kOpeningGoal,
                        ratio <= kOpeningGoal ? "met" : "MISSED", stall_ms, kStallGoal_ms,
                        stall_ms <= kStallGoal_ms ? "met" : "MISSED");
            const double settled = counters->second.at(kSettledCounter) / decode->second;
            std::printf("       precise result shown after %.1f ms: %.2f x (goal %.1f x: %s)\n",
                        counters->second.at(kSettledCounter), settled, kPreciseShownGoal,
                        settled <= kPreciseShownGoal ? "met" : "MISSED");
        }
    }

    // Median wall time of each repeated benchmark, in its own unit (ms, or us for overlays).
    std::map<std::string, double> medians_;
    std::vector<std::pair<std::string, double>> readout_us_; // target, time of one pass
    std::map<std::string, double> shown_ms_; // the opening in the worker, until shown
    std::map<std::string, std::map<std::string, double>> counters_;
    std::map<std::string, std::pair<double, double>> spreads_; // min and max of repetitions
    std::map<std::string, std::map<std::string, double>> median_counters_;
};

} // namespace

int main(int argc, char** argv) {
    ::setenv("TZ", kTimeZone, 1); // the readout converts local time: one fixed zone
    ::tzset();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv); // the benchmarks drive the program's window
    // The program's pictures live in picture memory from its first decode on; the bare
    // decodes measured against its openings get the same memory.
    KeepPicturesInPictureMemory();
    RegisterOpeningBenchmarks();
    RegisterOverlayBenchmarks();
    RegisterHostileBenchmarks();
    RegisterResponsivenessBenchmarks();
    RegisterLimbFitBenchmarks();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
