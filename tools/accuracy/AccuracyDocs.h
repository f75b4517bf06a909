#pragma once

#include "tools/accuracy/AccuracyFigures.h"
#include "tools/accuracy/AccuracyScenes.h"

#include <string>
#include <vector>

// One set of accuracy pictures and what each gave, named as its table names it.
struct TAccuracySet {
    std::string Name; // "default", "`--seed 7`"
    std::vector<TAccuracyCase> Cases;
    std::vector<TCaseResult> Results;
};

// The sets docs/accuracy.md reports after the default one. A change to the fit must hold on
// all of them; the last two were never used to calibrate a constant.
inline constexpr unsigned DocumentedSeeds[] = {7, 11, 1234, 2027, 99};

// docs/accuracy.md: the pictures, what the columns mean, the default set per category, every
// set, the goals met or not, the reasons for no result and the figures per flaw. Nothing in it
// depends on the machine, so the committed file can be compared with the program's output.
std::string AccuracyDocument(const std::vector<TAccuracySet>& sets);
