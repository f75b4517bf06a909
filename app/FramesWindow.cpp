#include "app/FramesWindow.h"

#include "astro/OrvalisError.h"
#include "imaging/PictureDecoding.h"
#include "plot/PlotFile.h"
#include "workflow/FileNameBytes.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtCharts/QCandlestickSet>
#include <QtCharts/QChartView>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

const QSize WindowSize(900, 640); // pixels: the plot's legend beside a readable plot
const QString PlotFilters = QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg)");
const QString SvgFilterStart = QStringLiteral("SVG");
const QString PlotSuffix = QStringLiteral("-frames.png");

// The name chosen in the save dialog, with the chosen filter's ending when it has neither.
QString WithPlotEnding(const QString& path, const QString& filter) {
    if (path.isEmpty() || IsPlotFileName(path)) {
        return path;
    }
    return path +
           (filter.startsWith(SvgFilterStart) ? QStringLiteral(".svg") : QStringLiteral(".png"));
}

} // namespace

TFramesWindow::TFramesWindow(QWidget* parent, const QString& path, TFrameSetup setup, int jobs,
                             std::function<void(const QString& message)> report)
    : QWidget(parent, Qt::Window), FPath(path), FReport(std::move(report)) {
    setAttribute(Qt::WA_WindowPropagation); // the main window's palette: night mode too
    FRun.Name = QFileInfo(path).fileName();
    FRun.Axis = TPlotAxis::Frames;
    setWindowTitle(tr("Every frame of %1").arg(FRun.Name));
    CreateControls();
    Start(std::move(setup), jobs);
}

TFramesWindow::~TFramesWindow() {
    FCancelled = true;
    FWorker.waitForDone(); // its frames are posted to this window
}

void TFramesWindow::CreateControls() {
    resize(WindowSize);
    StatusLabel = new QLabel(tr("Reading %1…").arg(FRun.Name), this);
    Progress = new QProgressBar(this);
    Progress->setRange(0, 0); // busy until the video's frames are counted
    CancelButton = new QPushButton(tr("Cancel"), this);
    SummaryLabel = new QLabel(this);
    SummaryLabel->setWordWrap(true);
    SummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ChartView = new QChartView(this);
    ChartView->setRenderHint(QPainter::Antialiasing);
    SaveButton = new QPushButton(tr("Save plot…"), this);
    SaveButton->setEnabled(false);
    auto* progress = new QHBoxLayout;
    progress->addWidget(Progress, 1);
    progress->addWidget(CancelButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SaveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StatusLabel);
    layout->addLayout(progress);
    layout->addWidget(SummaryLabel);
    layout->addWidget(ChartView, 1);
    layout->addLayout(buttons);
    connect(CancelButton, &QPushButton::clicked, this, &TFramesWindow::Cancel);
    connect(SaveButton, &QPushButton::clicked, this, &TFramesWindow::ChooseAndSave);
}

void TFramesWindow::Start(TFrameSetup setup, int jobs) {
    FRunning = true;
    FWorker.setMaxThreadCount(1);
    FWorker.start([this, setup = std::move(setup), jobs, name = FileNameBytes(FPath)] {
        std::string failure;
        try {
            const TSerVideo video(name, PictureLimits);
            TFrameLoop loop;
            loop.Jobs = jobs;
            loop.OnFrame = [this](TFrameMeasurement& frame, int done, int total) {
                const TItemOutcome item =
                    ItemOutcome(frame.Index + 1, frame.Measured, frame.Failure);
                QMetaObject::invokeMethod(
                    this, [this, item, done, total] { Land(item, done, total); },
                    Qt::QueuedConnection);
            };
            loop.GoOn = [this] { return !FCancelled; };
            MeasureFrames(video, name, ChosenFrames({}, video.FrameCount()), setup, loop);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        QMetaObject::invokeMethod(
            this, [this, failure] { Finish(failure); }, Qt::QueuedConnection);
    });
}

void TFramesWindow::Land(const TItemOutcome& item, int done, int total) {
    FTotal = total;
    FRun.Items.push_back(item);
    FRun.Summary.Add(item);
    Progress->setRange(0, total);
    Progress->setValue(done);
    StatusLabel->setText(tr("Measuring %1: frame %2 of %3…").arg(FRun.Name).arg(done).arg(total));
}

void TFramesWindow::Cancel() {
    FCancelled = true;
    CancelButton->setEnabled(false);
}

void TFramesWindow::Finish(const std::string& failure) {
    FRunning = false;
    CancelButton->setEnabled(false);
    const int done = int(FRun.Items.size());
    if (!failure.empty()) {
        StatusLabel->setText(tr("Cannot measure the frames of %1: %2")
                                 .arg(FRun.Name, QString::fromStdString(failure)));
    } else if (done < FTotal || done == 0) {
        StatusLabel->setText(tr("Cancelled after %1 of %2 frames.").arg(done).arg(FTotal));
    } else {
        StatusLabel->setText(tr("Every frame of %1 measured.").arg(FRun.Name));
    }
    Progress->setRange(0, std::max(1, FTotal));
    Progress->setValue(done);
    if (done > 0) {
        SummaryLabel->setText(QString::fromStdString(FRun.Summary.Text()));
        ShowPlot();
        SaveButton->setEnabled(true);
    }
    emit Finished();
}

void TFramesWindow::ShowPlot() {
    TRunChart plot = RunChart(FRun);
    for (QXYSeries* series : plot.ItemSeries) {
        connect(series, &QXYSeries::clicked, this,
                [this](const QPointF& point) { emit FrameChosen(qRound(point.x()) - 1); });
    }
    connect(plot.ErrorBars, &QCandlestickSeries::clicked, this,
            [this](QCandlestickSet* bar) { emit FrameChosen(qRound(bar->timestamp()) - 1); });
    FollowPalette(*plot.Chart, palette());
    const std::unique_ptr<QChart> empty(ChartView->chart()); // the view gives it up
    ChartView->setChart(plot.Chart.release());
}

void TFramesWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && ChartView) {
        FollowPalette(*ChartView->chart(), palette());
    }
}

void TFramesWindow::SavePlotAs(const QString& path) const {
    SavePlot(FRun, FileNameBytes(path), {FileNameBytes(FPath)});
}

void TFramesWindow::ChooseAndSave() {
    const QFileInfo video(FPath);
    QString filter;
    const QString path = WithPlotEnding(
        QFileDialog::getSaveFileName(this, SaveButton->text(),
                                     video.dir().filePath(video.completeBaseName() + PlotSuffix),
                                     PlotFilters, &filter),
        filter);
    if (path.isEmpty()) {
        return;
    }
    try {
        SavePlotAs(path);
    } catch (const std::exception& failure) {
        FReport(QString::fromStdString(failure.what()));
    }
}
