#include "imaging/LimbFit.h"
#include "tools/accuracy/AccuracyScenes.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct TCaseResult {
    bool Fitted = false;
    double PreciseError = 0; // relative
    double Sigma = 0;        // relative, reported 1 sigma
};

double Median(std::vector<double> v) {
    if (v.empty()) {
        return NAN;
    }
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

TCaseResult RunCase(const TAccuracyCase& c, bool verbose) {
    const cv::Mat picture = RenderSyntheticPlanet(c.Scene);
    const double truth = TrueDiameter(c.Scene, c.Rings);
    TCaseResult r;
    const auto fit = FitLimb(picture, c.Model);
    if (fit) {
        r.Fitted = true;
        r.PreciseError = fit->Diameter_px / truth - 1;
        r.Sigma = fit->DiameterError_px / truth;
    }
    if (verbose) {
        std::printf("%-13s D=%7.2f sigma=%.2f phase=%5.1f depth=%2d | fit %s D=%8.3f err=%+.4f%% "
                    "+-%.4f%% n=%d rms=%.3f blur=%.2f corr=%+.3f\n",
                    c.Category.c_str(), truth, c.Scene.BlurSigma, c.Scene.PhaseAngle_deg,
                    c.Scene.Depth, fit ? "ok " : "NO ", fit ? fit->Diameter_px : 0.0,
                    100 * r.PreciseError, 100 * r.Sigma, fit ? fit->PointsUsed : 0,
                    fit ? fit->Residual_px : 0.0, fit ? fit->BlurSigma_px : 0.0,
                    fit ? fit->BlurCorrection_px : 0.0);
    }
    return r;
}

void PrintTable(const std::vector<TAccuracyCase>& cases, const std::vector<TCaseResult>& results) {
    std::map<std::string, std::vector<std::size_t>> byCategory;
    std::vector<std::string> order;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!byCategory.count(cases[i].Category)) {
            order.push_back(cases[i].Category);
        }
        byCategory[cases[i].Category].push_back(i);
    }
    order.push_back("all");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        byCategory["all"].push_back(i);
    }
    std::printf(
        "| category | cases | precise median | precise max | within 1 sigma | within 3 sigma "
        "| not fitted |\n|---|---|---|---|---|---|---|\n");
    for (const std::string& name : order) {
        std::vector<double> errors;
        int one = 0, three = 0, failed = 0;
        for (std::size_t i : byCategory[name]) {
            const TCaseResult& r = results[i];
            if (!r.Fitted) {
                ++failed;
                continue;
            }
            errors.push_back(std::abs(r.PreciseError));
            one += std::abs(r.PreciseError) <= r.Sigma;
            three += std::abs(r.PreciseError) <= 3 * r.Sigma;
        }
        const double max = errors.empty() ? NAN : *std::max_element(errors.begin(), errors.end());
        std::printf("| %s | %zu | %.3f %% | %.3f %% | %d/%zu | %d/%zu | %d |\n", name.c_str(),
                    byCategory[name].size(), 100 * Median(errors), 100 * max, one, errors.size(),
                    three, errors.size(), failed);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool verbose = argc > 1 && std::strcmp(argv[1], "--verbose") == 0;
    const std::vector<TAccuracyCase> cases = AccuracyCases();
    if (argc > 5 && std::strcmp(argv[1], "--probe") == 0) {
        TAccuracyCase c;
        c.Category = "probe";
        c.Scene.LimbCoefficient = std::stod(argv[2]);
        c.Scene.PhaseAngle_deg = c.Model.PhaseAngle_deg = std::stod(argv[3]);
        c.Scene.BlurSigma = std::stod(argv[4]);
        c.Scene.EquatorialRadius = std::stod(argv[5]);
        c.Scene.Width = c.Scene.Height = int(2 * c.Scene.EquatorialRadius + 60);
        c.Scene.CenterX = c.Scene.CenterY = c.Scene.Width / 2.0 + 0.3;
        c.Scene.ReadNoise = c.Scene.ShotNoise = argc > 6 ? std::stod(argv[6]) : 0.0;
        if (argc > 7)
            c.Scene.Law = TLimbLaw::Linear;
        RunCase(c, true);
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--case") == 0) {
        const TAccuracyCase& c = cases.at(std::stoul(argv[2]));
        cv::imwrite("/tmp/case.png", RenderSyntheticPlanet(c.Scene));
        std::printf("sun %.1f equator %.1f centre %.3f %.3f R %.3f\n", c.Scene.SunDirection_deg,
                    c.Scene.EquatorAngle_deg, c.Scene.CenterX, c.Scene.CenterY,
                    c.Scene.EquatorialRadius);
        RunCase(c, true);
        return 0;
    }
    std::vector<TCaseResult> results;
    for (const TAccuracyCase& c : cases) {
        results.push_back(RunCase(c, verbose));
    }
    PrintTable(cases, results);
    return 0;
}
