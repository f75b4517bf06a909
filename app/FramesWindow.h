#pragma once

#include "plot/FocalLengthPlot.h"
#include "workflow/FrameLoop.h"

#include <QString>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <functional>
#include <string>

class QChartView;
class QLabel;
class QProgressBar;
class QPushButton;

// Every frame of a video measured in a worker through the frame loop orvalis-cli runs, with a
// progress bar and a cancel; then the run's summary, as orvalis-cli writes it, and its plot,
// which a click on a frame and "Save plot…" (PNG or SVG) use. A window of its own beside the
// main one, which stays responsive meanwhile.
class TFramesWindow : public QWidget {
    Q_OBJECT

public:
    // Starts measuring every frame of the video at `path` (the file system's bytes in
    // FileNameBytes) with `setup`, `jobs` frames at once. `report` shows a failure to save.
    TFramesWindow(QWidget* parent, const QString& path, TFrameSetup setup, int jobs,
                  std::function<void(const QString& message)> report);
    // Cancels a run still going and waits for its worker.
    ~TFramesWindow() override;

    const QString& VideoPath() const { return FPath; }
    bool Running() const { return FRunning; }
    // Stops the run after the frames already handed on; they are summarised and plotted.
    void Cancel();
    // The frames measured so far, their summary and the plot's content.
    const TPlotRun& Run() const { return FRun; }
    // The plot as a file (PlotFile.h), never over the video. Throws OrvalisError.
    void SavePlotAs(const QString& path) const;

    QLabel* StatusLabel = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* SummaryLabel = nullptr; // the summary's text, as orvalis-cli gives it
    QChartView* ChartView = nullptr;
    QPushButton* SaveButton = nullptr;

signals:
    // A frame of the plot was clicked: its index, from 0.
    void FrameChosen(int index);
    // The run ended: every frame measured, cancelled, or the video could not be read.
    void Finished();

protected:
    // The plot follows the window's palette: night mode too.
    void changeEvent(QEvent* event) override;

private:
    void CreateControls();
    void Start(TFrameSetup setup, int jobs);
    void Land(const TItemOutcome& item, int done, int total);
    void Finish(const std::string& failure);
    void ShowPlot();
    void ChooseAndSave();

    QString FPath;
    std::function<void(const QString&)> FReport;
    TPlotRun FRun;
    bool FRunning = false;
    int FTotal = 0;
    std::atomic<bool> FCancelled = false;
    QThreadPool FWorker;
};
