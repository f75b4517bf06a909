// orvalis-accuracy: both focal-length methods on rendered pictures of known diameter.
//   orvalis-accuracy              the table per category, then the time on 24-megapixel pictures
//   orvalis-accuracy --verbose    one line per picture before the table
//   orvalis-accuracy --case N     one picture, written to orvalis-case.png
//   orvalis-accuracy --no-timing  the table only
//   orvalis-accuracy --seed N     another set of pictures of the same spread (with any of the
//   above)
#include "astro/AngleConstants.h"
#include "limbfit/Statistics.h"
#include "measure/FocalLength.h"
#include "measure/PreciseFocalLength.h"
#include "tools/accuracy/AccuracyScenes.h"
#include "tools/accuracy/TimingScenes.h"
#include "workflow/PictureOpening.h"
#include "workflow/SettingsFile.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int TimingRuns = 3;

struct TCaseResult {
    double SpecifiedError = 0; // relative error of the window's focal length
    bool Fitted = false;
    double PreciseError = 0; // relative error of the precise focal length
    double Sigma = 0;        // its reported standard error, relative
};

double Max(const std::vector<double>& v) {
    return v.empty() ? NAN : *std::max_element(v.begin(), v.end());
}

// The window's way: 8-bit working image, threshold-25 box, points across its longer side,
// length truncated, diameter rounded to 0.1", the constant 206265. The truth divides the
// true diameter by the apparent diameter of what the picture shows.
double SpecifiedError(const TAccuracyCase& c, const cv::Mat& picture, double truth_px) {
    const double rounded_arcsec = std::round(c.Diameter_arcsec * 10) / 10;
    TOpeningRequest request;
    request.ADArcSec = rounded_arcsec;
    request.Optics = ReadOptics(Settings::SensorPixelSize.Default, Settings::Aperture.Default);
    // The window draws its box into an 8-bit colour picture, which the precise fit reads next.
    const TPlacement& points = OpenDecoded(picture.clone(), request).Placement;
    const int length = CalcPointLength(points.Point1, points.Point2);
    const double shown = FittedApparentDiameter(c.TargetIndex, c.Diameter_arcsec);
    const double window = length * double(ImageScaleArcsecondsPerRadian) / rounded_arcsec;
    return window / (truth_px * double(ArcsecondsPerRadian) / shown) - 1;
}

std::string NoFitName(TLimbNoFit why) {
    switch (why) {
    case TLimbNoFit::NoBody:
        return "no body";
    case TLimbNoFit::TooFewPoints:
        return "too few points";
    case TLimbNoFit::NoLimbProfile:
        return "no limb profile";
    case TLimbNoFit::Implausible:
        return "implausible";
    case TLimbNoFit::NotClear:
        return "not clear";
    case TLimbNoFit::Clipped:
        return "clipped";
    case TLimbNoFit::Scattered:
        return "scattered";
    case TLimbNoFit::ThinCrescent:
        return "thin crescent";
    }
    return "?";
}

// The flaws a picture carries, for reading the verbose lines.
std::string FlawNames(const TSynthScene& s) {
    std::string names;
    const auto add = [&names](bool on, const char* name) {
        if (on) {
            names += std::string(" ") + name;
        }
    };
    add(s.Law == TLimbLaw::Minnaert, "minnaert");
    add(s.MoffatBeta > 0, "moffat");
    add(s.SkyLevel > 0.06, "twilight");
    add(s.Peak > 1, "clipped");
    add(s.GlowShare > 0, "haze");
    add(s.SharpenAmount > 0, "sharpened");
    add(s.DispersionShift_px > 0, "dispersed");
    add(s.Bayer, "bayer");
    add(s.JpegQuality > 0, "jpeg");
    add(!s.Features.Spots.empty(), "spots");
    add(!s.Features.Transits.empty(), "transit");
    return names.empty() ? "" : " |" + names;
}

TCaseResult RunCase(const TAccuracyCase& c, bool verbose) {
    const cv::Mat picture = RenderSyntheticPlanet(c.Scene);
    const double truth = TrueDiameter(c.Scene, c.Rings);
    TCaseResult r;
    r.SpecifiedError = SpecifiedError(c, picture, truth);
    const TPreciseOutcome outcome = FitPreciseModel(picture, c.Model);
    const std::optional<TLimbFit>& fit = outcome.Fit;
    if (fit) {
        r.Fitted = true;
        r.PreciseError = fit->Diameter_px / truth - 1;
        r.Sigma = fit->DiameterError_px / truth;
    }
    if (verbose) {
        std::printf("%-13s D %7.2f blur %.2f phase %5.1f %2d-bit | window %+7.3f %% | precise "
                    "%+7.3f %% +- %.3f %% points %3d rms %.3f blur %.2f correction %+.3f%s%s\n",
                    c.Category.c_str(), truth, c.Scene.BlurSigma, c.Scene.PhaseAngle_deg,
                    c.Scene.Depth, 100 * r.SpecifiedError, 100 * r.PreciseError, 100 * r.Sigma,
                    fit ? fit->PointsUsed : 0, fit ? fit->Residual_px : 0.0,
                    fit ? fit->BlurSigma_px : 0.0, fit ? fit->BlurCorrection_px : 0.0,
                    FlawNames(c.Scene).c_str(),
                    outcome.NoFit ? (" | no result: " + NoFitName(*outcome.NoFit)).c_str() : "");
    }
    return r;
}

void PrintRow(const std::string& name, const std::vector<TCaseResult>& rows) {
    std::vector<double> specified, precise;
    int one = 0, three = 0;
    for (const TCaseResult& r : rows) {
        specified.push_back(std::abs(r.SpecifiedError));
        if (r.Fitted) {
            precise.push_back(std::abs(r.PreciseError));
            one += std::abs(r.PreciseError) <= r.Sigma;
            three += std::abs(r.PreciseError) <= 3 * r.Sigma;
        }
    }
    std::printf("| %s | %zu | %.2f %% | %.2f %% | %.3f %% | %.3f %% | %d/%zu | %d/%zu | %zu |\n",
                name.c_str(), rows.size(), 100 * MiddleMedian(specified), 100 * Max(specified),
                100 * MiddleMedian(precise), 100 * Max(precise), one, precise.size(), three,
                precise.size(), rows.size() - precise.size());
}

void PrintTable(const std::vector<TAccuracyCase>& cases, const std::vector<TCaseResult>& results) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<TCaseResult>> byCategory;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!byCategory.count(cases[i].Category)) {
            order.push_back(cases[i].Category);
        }
        byCategory[cases[i].Category].push_back(results[i]);
    }
    std::printf("| category | pictures | window median | window max | precise median | precise max "
                "| within 1 sigma | within 3 sigma | no precise result |\n"
                "|---|---|---|---|---|---|---|---|---|\n");
    for (const std::string& name : order) {
        PrintRow(name, byCategory[name]);
    }
    PrintRow("all", results);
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
    unsigned Seed = DefaultAccuracySeed;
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
        } else {
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: orvalis-accuracy [--verbose] [--no-timing] [--case N] "
                             "[--seed N]\n");
        return 2;
    }
    const std::vector<TAccuracyCase> cases = AccuracyCases(options->Seed);
    if (options->Case) {
        const TAccuracyCase& c = cases.at(*options->Case);
        cv::imwrite("orvalis-case.png", RenderSyntheticPlanet(c.Scene));
        RunCase(c, true);
        return 0;
    }
    std::vector<TCaseResult> results;
    for (const TAccuracyCase& c : cases) {
        results.push_back(RunCase(c, options->Verbose));
    }
    PrintTable(cases, results);
    if (options->Timing) {
        PrintTiming();
    }
    return 0;
}
