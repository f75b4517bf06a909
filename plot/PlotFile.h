#pragma once

#include "plot/FocalLengthPlot.h"

#include <QString>

#include <string>
#include <vector>

// The plot of a run as a file: PNG or SVG by the name's ending (any case), at PlotFileWidth x
// PlotFileHeight whichever front writes it, so both give the same file for the same run.

inline constexpr int PlotFileWidth = 1000; // pixels (SVG: user units): a screen's or a page's
inline constexpr int PlotFileHeight = 600;

// True for a name ending in .png or .svg.
bool IsPlotFileName(const QString& name);

// Writes the plot of `run` at `path` (the file system's bytes), replacing a regular file there
// but never one of `inputs`. Needs a QApplication. Throws OrvalisError("cannot write the plot
// <path>: <reason>"), for a name of another kind too.
void SavePlot(const TPlotRun& run, const std::string& path,
              const std::vector<std::string>& inputs = {});
