#include "cli/RunPlot.h"

#include "cli/CliOutput.h"
#include "plot/PlotFile.h"
#include "workflow/FileNameBytes.h"
#include "workflow/PictureSource.h"

#include <QFileInfo>

#include <ostream>

TRunPlot::TRunPlot(const TCliRequest& request) : FRequest(request) {
    const QStringList& files = request.Files;
    const bool one_video = files.size() == 1 && IsVideoFile(FileNameBytes(files.constFirst()));
    FRun.Axis = one_video ? TPlotAxis::Frames : TPlotAxis::Pictures;
    FRun.Name = one_video ? ShownName(QFileInfo(files.constFirst()).fileName())
                          : QStringLiteral("%1 files").arg(files.size());
}

void TRunPlot::Add(const std::optional<TAutomaticMeasurement>& measured, const std::string& failure,
                   int frame) {
    const int number = FRun.Axis == TPlotAxis::Frames ? frame : int(FRun.Items.size()) + 1;
    FRun.Items.push_back(ItemOutcome(number, measured, failure));
    FRun.Summary.Add(FRun.Items.back());
}

bool TRunPlot::Write(std::ostream& err) const {
    std::vector<std::string> inputs;
    for (const QString& file : FRequest.Files) {
        inputs.push_back(FileNameBytes(file));
    }
    try {
        SavePlot(FRun, FileNameBytes(FRequest.PlotPath), inputs);
    } catch (const std::exception& failure) {
        const TStandardErrorKept kept;
        err << "orvalis-cli: " << failure.what() << '\n' << std::flush;
        return false;
    }
    return true;
}
