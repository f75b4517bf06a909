// orvalis-accuracy: both focal-length methods on rendered pictures of known diameter.
//   orvalis-accuracy              the table per category, then the time on 24-megapixel pictures
//   orvalis-accuracy --verbose    one line per picture before the table
//   orvalis-accuracy --case N     one picture, written to orvalis-case.png
//   orvalis-accuracy --no-timing  the table only
//   orvalis-accuracy --seed N     another set of pictures of the same spread (with any of the
//   above)
//   orvalis-accuracy --renderer independent  the pictures of the independent renderer
//   (tools/independent) instead of the first one's (with any of the above)
//   orvalis-accuracy --write-docs FILE  docs/accuracy.md: the default and documented sets'
//   tables, no times
#include "astro/AngleConstants.h"
#include "measure/FocalLength.h"
#include "measure/PreciseFocalLength.h"
#include "tools/accuracy/AccuracyDocs.h"
#include "tools/accuracy/AccuracyFigures.h"
#include "tools/accuracy/AccuracyScenes.h"
#include "tools/accuracy/IndependentCases.h"
#include "tools/accuracy/TimingScenes.h"
#include "workflow/PictureOpening.h"
#include "workflow/SettingsFile.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int TimingRuns = 3;

struct TSpecifiedResult {
    double Error = 0;
    bool OwnLevels = false; // the working image was made from the picture's own levels
};

// The window's way: 8-bit working image, threshold-25 box, points across its longer side,
// length truncated, diameter rounded to 0.1", the constant 206265. The truth divides the
// true diameter by the apparent diameter of what the picture shows.
TSpecifiedResult SpecifiedError(const TAccuracyCase& c, const cv::Mat& picture, double truth_px) {
    const double rounded_arcsec = std::round(c.Diameter_arcsec * 10) / 10;
    TOpeningRequest request;
    request.ADArcSec = rounded_arcsec;
    request.Optics = ReadOptics(Settings::SensorPixelSize.Default, Settings::Aperture.Default);
    // The window draws its box into an 8-bit colour picture, which the precise fit reads next.
    const TOpening opening = OpenDecoded(picture.clone(), request);
    const TPlacement& points = opening.Placement;
    const int length = CalcPointLength(points.Point1, points.Point2);
    const double shown = FittedApparentDiameter(c.TargetIndex, c.Diameter_arcsec);
    const double window = length * double(ImageScaleArcsecondsPerRadian) / rounded_arcsec;
    return {window / (truth_px * double(ArcsecondsPerRadian) / shown) - 1, opening.Levels.Own()};
}

// The flaws a picture carries, for reading the verbose lines.
std::string FlawNames(const TSynthScene& s) {
    std::string names;
    for (const TFlaw& flaw : Flaws()) {
        if (flaw.Carries(s)) {
            names += std::string(" ") + flaw.Key;
        }
    }
    return names.empty() ? "" : " |" + names;
}

TCaseResult RunCase(const TAccuracyCase& c, bool verbose) {
    const cv::Mat picture = CasePicture(c);
    const double truth = CaseTruth_px(c);
    TCaseResult r;
    r.Truth_px = truth;
    const TSpecifiedResult specified = SpecifiedError(c, picture, truth);
    r.SpecifiedError = specified.Error;
    const TPreciseOutcome outcome = FitPreciseModel(picture, c.Model);
    const std::optional<TLimbFit>& fit = outcome.Fit;
    if (fit) {
        r.Fitted = true;
        r.PreciseError = fit->Diameter_px / truth - 1;
        r.Sigma = fit->DiameterError_px / truth;
    }
    r.NoFit = outcome.NoFit;
    if (verbose) {
        std::printf("%-13s D %7.2f blur %.2f phase %5.1f %2d-bit | window %+7.3f %% | precise "
                    "%+7.3f %% +- %.3f %% points %3d rms %.3f blur %.2f correction %+.3f%s%s\n",
                    c.Category.c_str(), truth, c.Scene.BlurSigma, c.Scene.PhaseAngle_deg,
                    c.Scene.Depth, 100 * r.SpecifiedError, 100 * r.PreciseError, 100 * r.Sigma,
                    fit ? fit->PointsUsed : 0, fit ? fit->Residual_px : 0.0,
                    fit ? fit->BlurSigma_px : 0.0, fit ? fit->BlurCorrection_px : 0.0,
                    (FlawNames(c.Scene) + c.Notes + (specified.OwnLevels ? " | own levels" : ""))
                        .c_str(),
                    outcome.NoFit ? (" | no result: " + NoFitName(*outcome.NoFit)).c_str() : "");
    }
    return r;
}

// The limb fit's best-of-three times on the 24-megapixel pictures of TimingCases.
void PrintTiming() {
    for (const TTimingCase& timed : TimingCases()) {
        const cv::Mat picture = RenderSyntheticPlanet(timed.Scene);
        double best = INFINITY;
        for (int run = 0; run < TimingRuns; ++run) {
            const auto begin = std::chrono::steady_clock::now();
            const bool fitted = FitPreciseModel(picture, timed.Model).Fit.has_value();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
            best = std::min(best, fitted ? took.count() : INFINITY);
        }
        std::printf("limb fit on 6000 x 4000, 16-bit colour, %s: %.3f s\n", timed.Name.c_str(),
                    best);
    }
}

struct TOptions {
    bool Verbose = false;
    bool Timing = true;
    std::optional<std::size_t> Case;
    std::optional<unsigned> Seed;
    bool Independent = false; // the independent renderer's pictures
    std::string DocsFile;     // empty: print the table
};

std::optional<TOptions> ParseOptions(int argc, char** argv) {
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--verbose") == 0) {
            options.Verbose = true;
        } else if (std::strcmp(argv[i], "--no-timing") == 0) {
            options.Timing = false;
        } else if (std::strcmp(argv[i], "--case") == 0 && hasValue) {
            options.Case = std::stoul(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            options.Seed = unsigned(std::stoul(argv[++i]));
        } else if (std::strcmp(argv[i], "--renderer") == 0 && hasValue) {
            const std::string renderer = argv[++i];
            if (renderer != "independent" && renderer != "synth") {
                return std::nullopt;
            }
            options.Independent = renderer == "independent";
        } else if (std::strcmp(argv[i], "--write-docs") == 0 && hasValue) {
            options.DocsFile = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    // The document names its own sets and leaves out the machine's times.
    const bool docs = !options.DocsFile.empty();
    if (docs && (options.Seed || options.Case || options.Independent)) {
        return std::nullopt;
    }
    return options;
}

std::vector<TCaseResult> RunSet(const std::vector<TAccuracyCase>& cases, bool verbose) {
    std::vector<TCaseResult> results;
    for (const TAccuracyCase& c : cases) {
        results.push_back(RunCase(c, verbose));
    }
    return results;
}

// docs/accuracy.md from the default set and the documented seeds, in that order.
bool WriteDocs(const std::string& path, bool verbose) {
    std::vector<TAccuracySet> sets;
    const auto add = [&sets, verbose](std::string name, unsigned seed) {
        std::vector<TAccuracyCase> cases = AccuracyCases(seed);
        std::vector<TCaseResult> results = RunSet(cases, verbose);
        sets.push_back({std::move(name), std::move(cases), std::move(results)});
    };
    add("default", DefaultAccuracySeed);
    for (const unsigned seed : DocumentedSeeds) {
        add("`--seed " + std::to_string(seed) + "`", seed);
    }
    std::ofstream file(path, std::ios::binary);
    file << AccuracyDocument(sets);
    file.close();
    if (!file) {
        std::fprintf(stderr, "orvalis-accuracy: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: orvalis-accuracy [--verbose] [--no-timing] [--case N] "
                             "[--seed N] [--renderer synth|independent]\n"
                             "       orvalis-accuracy [--verbose] --write-docs FILE\n");
        return 2;
    }
    if (!options->DocsFile.empty()) {
        return WriteDocs(options->DocsFile, options->Verbose) ? 0 : 1;
    }
    const unsigned seed = options->Seed.value_or(DefaultAccuracySeed);
    const std::vector<TAccuracyCase> cases =
        options->Independent ? IndependentAccuracyCases(seed) : AccuracyCases(seed);
    if (options->Case) {
        const TAccuracyCase& c = cases.at(*options->Case);
        cv::imwrite("orvalis-case.png", CasePicture(c));
        RunCase(c, true);
        return 0;
    }
    std::fputs(CategoryTable(cases, RunSet(cases, options->Verbose)).c_str(), stdout);
    if (options->Timing) {
        PrintTiming();
    }
    return 0;
}
