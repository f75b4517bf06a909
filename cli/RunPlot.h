#pragma once

#include "cli/CommandLine.h"
#include "plot/FocalLengthPlot.h"

#include <iosfwd>

// orvalis-cli measure --plot: the outcome of every picture and frame the run's summary counts,
// plotted once the run ends. A run of one video plots its frames by their number; any other
// run its pictures and frames by their place in it.
class TRunPlot {
public:
    explicit TRunPlot(const TCliRequest& request);

    // An outcome as the summary counts it; `frame` is a frame's number, 0 for a picture.
    void Add(const std::optional<TAutomaticMeasurement>& measured, const std::string& failure,
             int frame);
    // Writes the plot; false, the failure on `err`, when it cannot.
    bool Write(std::ostream& err) const;

private:
    const TCliRequest& FRequest;
    TPlotRun FRun;
};
