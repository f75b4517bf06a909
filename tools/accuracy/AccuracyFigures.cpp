#include "tools/accuracy/AccuracyFigures.h"

#include "limbfit/Statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// A dark night's sky reaches this share of the full scale in the accuracy pictures
// (tools/accuracy/AccuracyScenes.cpp); a brighter one is a twilight or daylight sky.
constexpr double DarkSkyMax = 0.06;

double Max(const std::vector<double>& v) {
    return v.empty() ? NAN : *std::max_element(v.begin(), v.end());
}

std::string CategoryRow(const std::string& name, const TRowFigures& f) {
    char row[256];
    std::snprintf(
        row, sizeof row,
        "| %s | %zu | %.2f %% | %.2f %% | %.3f %% | %.3f %% | %zu/%zu | %zu/%zu | %zu |\n",
        name.c_str(), f.Pictures, 100 * f.WindowMedian, 100 * f.WindowMax, 100 * f.PreciseMedian,
        100 * f.PreciseMax, f.WithinOneSigma, f.Fitted, f.WithinThreeSigmas, f.Fitted,
        f.NoResult());
    return row;
}

} // namespace

TRowFigures RowFigures(const std::vector<TCaseResult>& results) {
    std::vector<double> specified, precise;
    TRowFigures f;
    for (const TCaseResult& r : results) {
        specified.push_back(std::abs(r.SpecifiedError));
        if (r.Fitted) {
            precise.push_back(std::abs(r.PreciseError));
            f.WithinOneSigma += std::abs(r.PreciseError) <= r.Sigma;
            f.WithinThreeSigmas += std::abs(r.PreciseError) <= 3 * r.Sigma;
        }
    }
    f.Pictures = results.size();
    f.WindowMedian = MiddleMedian(specified);
    f.WindowMax = Max(specified);
    f.Fitted = precise.size();
    f.PreciseMedian = MiddleMedian(precise);
    f.PreciseMax = Max(precise);
    return f;
}

std::string CategoryTable(const std::vector<TAccuracyCase>& cases,
                          const std::vector<TCaseResult>& results) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<TCaseResult>> byCategory;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!byCategory.count(cases[i].Category)) {
            order.push_back(cases[i].Category);
        }
        byCategory[cases[i].Category].push_back(results[i]);
    }
    std::string table = "| category | pictures | window median | window max | precise median "
                        "| precise max | within 1 sigma | within 3 sigma | no precise result |\n"
                        "|---|---|---|---|---|---|---|---|---|\n";
    for (const std::string& name : order) {
        table += CategoryRow(name, RowFigures(byCategory[name]));
    }
    return table + CategoryRow("all", RowFigures(results));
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

const std::vector<TFlaw>& Flaws() {
    using S = const TSynthScene&;
    static const std::vector<TFlaw> flaws{
        {"minnaert", "Minnaert's limb law", [](S s) { return s.Law == TLimbLaw::Minnaert; }},
        {"moffat", "seeing of the Moffat kind", [](S s) { return s.MoffatBeta > 0; }},
        {"twilight", "a twilight or daylight sky", [](S s) { return s.SkyLevel > DarkSkyMax; }},
        {"clipped", "clipped at the full scale", [](S s) { return s.Peak > 1; }},
        {"haze", "haze", [](S s) { return s.GlowShare > 0; }},
        {"sharpened", "a sharpened stack", [](S s) { return s.SharpenAmount > 0; }},
        {"dispersed", "atmospheric dispersion", [](S s) { return s.DispersionShift_px > 0; }},
        {"bayer", "a one-shot colour camera's mosaic", [](S s) { return s.Bayer; }},
        {"jpeg", "JPEG", [](S s) { return s.JpegQuality > 0; }},
        {"spots", "albedo features", [](S s) { return !s.Features.Spots.empty(); }},
        {"transit", "moons in transit", [](S s) { return !s.Features.Transits.empty(); }},
    };
    return flaws;
}
