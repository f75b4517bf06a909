#pragma once

#include "tools/accuracy/AccuracyScenes.h"

#include <vector>

// The independent renderer's pictures (tools/independent) as accuracy cases: the fit is told
// what the program tells it of the body (LimbModelFor), the window's readout gets the body's
// diameter, and each case renders its own picture when run.
std::vector<TAccuracyCase> IndependentAccuracyCases(unsigned seed);
