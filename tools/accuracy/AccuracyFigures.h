#pragma once

#include "limbfit/LimbModel.h"
#include "tools/accuracy/AccuracyScenes.h"
#include "tools/synth/SyntheticPlanet.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What one picture of an accuracy set gave, as relative errors of the focal length.
struct TCaseResult {
    double SpecifiedError = 0; // the window's method
    bool Fitted = false;
    double PreciseError = 0; // the precise fit's
    double Sigma = 0;        // its reported standard error
    double Truth_px = 0;     // the true diameter the picture shows
    std::optional<TLimbNoFit> NoFit;
};

// The figures of a row of the tables over some pictures: medians and largest of the
// absolute errors, and how often the truth lies within 1 and 3 reported sigmas.
struct TRowFigures {
    std::size_t Pictures = 0;
    double WindowMedian = 0;
    double WindowMax = 0;
    std::size_t Fitted = 0;
    double PreciseMedian = 0; // NaN without a fitted picture
    double PreciseMax = 0;
    std::size_t WithinOneSigma = 0;
    std::size_t WithinThreeSigmas = 0;
    std::size_t NoResult() const { return Pictures - Fitted; }
};

TRowFigures RowFigures(const std::vector<TCaseResult>& results);

// The table per category, then over all pictures, in Markdown: the command's own output.
std::string CategoryTable(const std::vector<TAccuracyCase>& cases,
                          const std::vector<TCaseResult>& results);

// The fit's reason for no result, in the words of the verbose lines.
std::string NoFitName(TLimbNoFit why);

// A flaw of real nights that the accuracy pictures carry: its key in the verbose lines, what
// it is, and whether a scene has it.
struct TFlaw {
    const char* Key;
    const char* Description;
    bool (*Carries)(const TSynthScene& scene);
};

// Every flaw, in the order of the verbose lines.
const std::vector<TFlaw>& Flaws();
