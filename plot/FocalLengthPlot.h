#pragma once

#include "workflow/FocalLengthSummary.h"

#include <QPalette>
#include <QString>
#include <QtCharts/QCandlestickSeries>
#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>

#include <memory>
#include <vector>

// The focal lengths of one run, item by item: what the window shows after measuring every
// frame of a video and what orvalis-cli --plot writes, built in one place.

// What the horizontal axis counts: a video's frames by their number, or a run's pictures and
// frames by their place in it.
enum class TPlotAxis { Frames, Pictures };

struct TPlotRun {
    QString Name; // the video's file name, or what the run measured ("3 files")
    TPlotAxis Axis = TPlotAxis::Frames;
    std::vector<TItemOutcome> Items; // in their order
    TFocalLengthSummary Summary;     // of the same items
};

// The chart of `run`: each measured item's composite and precise focal length over its
// number, the precise one with its standard error as a bar; both medians across, the precise
// one within the band of its standard error, as the summary gives them; along the bottom, a
// mark per rejected item and per item without a precise fit, one legend entry per reason; the
// axes with their units, a title naming the run. Needs a QApplication.
struct TRunChart {
    std::unique_ptr<QChart> Chart;
    // The series whose points stand at an item's number (x): what a click on an item hits.
    std::vector<QXYSeries*> ItemSeries;
    QCandlestickSeries* ErrorBars = nullptr; // a bar's timestamp is its item's number
};
TRunChart RunChart(const TPlotRun& run);

// The chart's surfaces and texts in `palette`'s colours (its window, base and window text),
// the series keeping theirs, as the window's night mode wants it.
void FollowPalette(QChart& chart, const QPalette& palette);

// The run's title as the chart shows it: "jupiter.ser: focal length per frame".
QString RunTitle(const TPlotRun& run);
