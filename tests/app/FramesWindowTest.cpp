#include "PictureFixture.h"

#include "app/FramesWindow.h"
#include "astro/OrvalisError.h"
#include "support/SerWriter.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <QtCharts/QChartView>

namespace {

constexpr int RunTimeoutMs = 60000;
constexpr int DarkFrame = 3; // counted from 1: no disk in it
constexpr int FrameStep_ms = 100;

// The window with videos written in the test: `count` frames of a grey disk whose radius
// grows 2 px a frame, so that each frame has its own focal length, frame DarkFrame black.
class FramesWindowTest : public PictureTest {
protected:
    QString Video(int count) const {
        std::vector<int> radii;
        for (int i = 0; i < count; ++i) {
            radii.push_back(i + 1 == DarkFrame ? 0 : 30 + 2 * (i % 8));
        }
        const QString path = Folder.filePath(QStringLiteral("jupiter-%1.ser").arg(count));
        serfile::WriteFile(QFile::encodeName(path).toStdString(),
                           serfile::DiskVideo(radii, FrameStep_ms));
        return path;
    }

    // The frames window of the video opened, once its run has ended.
    TFramesWindow& MeasureEveryFrame(const QString& video) {
        OpenPicture(video);
        Form->MeasureFramesAction->trigger();
        TFramesWindow* frames = Form->FramesWindow;
        EXPECT_TRUE(frames && QTest::qWaitForWindowExposed(frames));
        WaitForTheEnd(*frames);
        return *frames;
    }

    static void WaitForTheEnd(TFramesWindow& frames) {
        QSignalSpy finished(&frames, &TFramesWindow::Finished);
        EXPECT_TRUE(!frames.Running() || finished.wait(RunTimeoutMs));
    }

    // Clicks the point of item `number` of `series` in the plot, as a user does.
    static void ClickItem(TFramesWindow& frames, QXYSeries* series, int number) {
        const QList<QPointF> points = series->points();
        const auto point = std::find_if(points.begin(), points.end(),
                                        [number](const QPointF& p) { return p.x() == number; });
        ASSERT_NE(point, points.end()) << number;
        QChart* chart = frames.ChartView->chart();
        ASSERT_TRUE(QTest::qWaitFor([chart] { return !chart->plotArea().isEmpty(); }));
        const QPoint at = frames.ChartView->mapFromScene(chart->mapToPosition(*point, series));
        QTest::mouseClick(frames.ChartView->viewport(), Qt::LeftButton, {}, at);
    }
};

// The picture's menu offers the entry for a video alone; its key starts the run, which shows
// the video's frames in a window of their own.
TEST_F(FramesWindowTest, MenuEntryAndKeyForAVideoOnly) {
    TMainForm& f = OpenWindow(true);
    ASSERT_TRUE(f.PictureMenu->actions().contains(f.MeasureFramesAction));
    EXPECT_EQ(f.MeasureFramesAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    const auto entry_enabled = [&f] {
        f.PictureMenu->popup(f.mapToGlobal(QPoint(10, 10)));
        const bool enabled = f.MeasureFramesAction->isEnabled();
        f.PictureMenu->close();
        f.activateWindow(); // the keys go to the window again
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return enabled;
    };
    OpenPicture(WritePicture("disk.png", DiskPicture(200, 160, {100, 80}, 40, 200)));
    EXPECT_FALSE(entry_enabled());
    QTest::keyClick(&f, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(f.FramesWindow.isNull());

    OpenPicture(Video(4));
    EXPECT_TRUE(entry_enabled());
    QTest::keyClick(&f, Qt::Key_M, Qt::ControlModifier);
    ASSERT_FALSE(f.FramesWindow.isNull());
    EXPECT_TRUE(f.FramesWindow->isVisible());
    WaitForTheEnd(*f.FramesWindow);
    EXPECT_EQ(f.FramesWindow->Run().Items.size(), 4u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The frames are measured while the window goes on handling events; the progress bar counts
// them, and the cancel stops the run with the frames measured so far summarised and plotted.
TEST_F(FramesWindowTest, ProgressWhileTheWindowRespondsAndCancel) {
    constexpr int Frames = 60;
    OpenWindow(true);
    OpenPicture(Video(Frames));
    Form->MeasureFramesAction->trigger();
    TFramesWindow& frames = *Form->FramesWindow;
    bool handled_while_running = false;
    QTimer::singleShot(0, &frames, [&] { handled_while_running = frames.Running(); });
    QObject::connect(frames.Progress, &QProgressBar::valueChanged, &frames, [&](int done) {
        if (done >= 2 && frames.CancelButton->isEnabled()) {
            QTest::mouseClick(frames.CancelButton, Qt::LeftButton);
        }
    });
    WaitForTheEnd(frames);
    EXPECT_TRUE(handled_while_running);
    EXPECT_EQ(frames.Progress->maximum(), Frames);
    const int done = int(frames.Run().Items.size());
    EXPECT_GE(done, 2);
    EXPECT_LT(done, Frames);
    EXPECT_EQ(frames.Progress->value(), done);
    EXPECT_EQ(
        frames.StatusLabel->text().toStdString(),
        QStringLiteral("Cancelled after %1 of %2 frames.").arg(done).arg(Frames).toStdString());
    EXPECT_TRUE(frames.SummaryLabel->text().startsWith(
        QStringLiteral("%1 of %2 measured: FL median ").arg(done - 1).arg(done)))
        << frames.SummaryLabel->text().toStdString(); // the dark frame among them
    EXPECT_TRUE(frames.SaveButton->isEnabled());
}

// The plot marks the dark frame with its reason; a click on a frame, measured or rejected,
// opens that frame in the picture box, measured as the run measured it.
TEST_F(FramesWindowTest, ClickOnAFrameOfThePlotOpensIt) {
    OpenWindow(true);
    TFramesWindow& frames = MeasureEveryFrame(Video(6));
    const std::vector<TItemOutcome>& items = frames.Run().Items;
    ASSERT_EQ(items.size(), 6u);
    ASSERT_FALSE(items[DarkFrame - 1].FocalLength_mm);
    QChart* chart = frames.ChartView->chart();
    EXPECT_EQ(chart->title().toStdString(), "jupiter-6.ser: focal length per frame");
    QXYSeries* composite = nullptr;
    QXYSeries* rejected = nullptr;
    for (QAbstractSeries* series : chart->series()) {
        if (series->name().startsWith("FL (")) {
            composite = qobject_cast<QXYSeries*>(series);
        } else if (series->name().startsWith("rejected (1): no disk brighter")) {
            rejected = qobject_cast<QXYSeries*>(series);
        }
    }
    ASSERT_TRUE(composite && rejected);
    EXPECT_EQ(composite->count(), 5);

    ClickItem(frames, composite, 5);
    Form->WaitForOpening();
    EXPECT_EQ(Form->OpeningNoteLabel->text().toStdString(), "Frame 5 of jupiter-6.ser");
    EXPECT_TRUE(
        Form->Label17->text().startsWith(QStringLiteral("FL = %1mm").arg(*items[4].FocalLength_mm)))
        << Form->Label17->text().toStdString();
    EXPECT_NE(*items[4].FocalLength_mm, *items[3].FocalLength_mm);

    ClickItem(frames, rejected, DarkFrame);
    Form->WaitForOpening();
    EXPECT_TRUE(Form->OpeningNoteLabel->text().startsWith("No disk"))
        << Form->OpeningNoteLabel->text().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// "Save plot…" writes PNG and SVG that load back, and refuses any other kind.
TEST_F(FramesWindowTest, PlotSavedAsPngAndSvg) {
    OpenWindow(true);
    const TFramesWindow& frames = MeasureEveryFrame(Video(4));
    const QString png = Folder.filePath("plot.png");
    const QString svg = Folder.filePath("plot.svg");
    frames.SavePlotAs(png);
    frames.SavePlotAs(svg);
    EXPECT_EQ(QImage(png).size(), QSize(1000, 600));
    QSvgRenderer drawing(svg);
    EXPECT_TRUE(drawing.isValid());
    EXPECT_EQ(drawing.viewBox(), QRect(0, 0, 1000, 600));
    EXPECT_THROW(frames.SavePlotAs(Folder.filePath("plot.jpg")), OrvalisError);
}

// The plot takes the window's night mode as the rest of the window does, and gives it back.
TEST_F(FramesWindowTest, PlotFollowsNightMode) {
    OpenWindow(true);
    TFramesWindow& frames = MeasureEveryFrame(Video(4));
    QChart* chart = frames.ChartView->chart();
    const QColor day = chart->backgroundBrush().color();
    Form->SetNightMode(true);
    EXPECT_EQ(chart->backgroundBrush().color(), NightPalette().color(QPalette::Window));
    EXPECT_EQ(chart->titleBrush().color(), NightPalette().color(QPalette::WindowText));
    Form->SetNightMode(false);
    EXPECT_EQ(chart->backgroundBrush().color(), day);
}

} // namespace
