#include "CliProcess.h"
#include "WindowBesideCli.h"
#include "app/FramesWindow.h"
#include "app/ImageView.h"
#include "app/OpeningNote.h"
#include "cli/CliRun.h"
#include "support/FitsTestFiles.h"
#include "support/ReferenceReadouts.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>

namespace {

constexpr int FramesTimeoutMs = 60000;

// Pictures of the Sun or a planet as a camera might hold them, each with its own disk.
struct TPictureCase {
    const char* Name;
    int Type;
    cv::Size Axes; // half axes of the ellipse, pixels
    double AngleDeg;
    double Brightness;
};

const TPictureCase PictureCases[] = {
    {"round_colour", CV_8UC3, {90, 90}, 0, 200},
    {"tilted_rings_colour", CV_8UC3, {150, 40}, -12, 180},
    {"upright_grey", CV_8UC1, {60, 95}, 0, 220},
    {"tilted_deep_grey", CV_16UC1, {110, 70}, 35, 150 * 255},
    {"deep_colour", CV_16UC3, {100, 96}, 60, 40000},
};

void PrintTo(const TPictureCase& c, std::ostream* os) {
    *os << c.Name;
}

cv::Mat Picture(const TPictureCase& c) {
    cv::Mat picture(360, 420, c.Type, cv::Scalar::all(0));
    cv::ellipse(picture, {230, 170}, c.Axes, c.AngleDeg, 0, 360, cv::Scalar::all(c.Brightness),
                cv::FILLED);
    return picture;
}

class OpeningInTheWindow : public WindowBesideCli,
                           public ::testing::WithParamInterface<TPictureCase> {};

TEST_P(OpeningInTheWindow, SameFocalLengthAndOverlays) {
    const QString file = Folder.filePath(QString(GetParam().Name) + ".png");
    ASSERT_TRUE(cv::imwrite(QFile::encodeName(file).toStdString(), Picture(GetParam())));
    TMainForm& window = OpenInWindow(file);

    const QStringList options{"--target", "jupiter",    "--time",     "2015-03-01T09:00",
                              "--tz",     "Asia/Seoul", "--annotate", Folder.filePath("out")};
    const TCliResult text = RunCli(QStringList{"measure", file} + options);
    ASSERT_EQ(text.Status, ExitSuccess) << text.Err.toStdString();
    EXPECT_TRUE(text.Out.startsWith(file + ": " + window.Label17->text() + " Distance: "))
        << text.Out.toStdString() << " / window: " << window.Label17->text().toStdString();

    // "Copy result" puts the line the command line prints after the window's.
    window.CopyResult();
    ASSERT_EQ(text.OutLines().size(), 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.OutLines()[1]);

    // The annotated picture is the window's shown picture above the same caption block.
    const QImage annotated(Folder.filePath("out/" + QString(GetParam().Name) + "-annotated.png"));
    ASSERT_FALSE(annotated.isNull());
    const QImage shown = window.Image1->Picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(annotated.copy(shown.rect()).convertToFormat(QImage::Format_RGB32) == shown)
        << "the annotated picture differs from the window's";
    const QString saved = Folder.filePath("saved.png");
    window.SaveAnnotatedPictureAs(saved);
    EXPECT_TRUE(QImage(saved) == annotated) << "the window's caption differs";
}

INSTANTIATE_TEST_SUITE_P(Pictures, OpeningInTheWindow, ::testing::ValuesIn(PictureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// An 8-inch telescope's aperture as a capture program writes it into a FITS header (a float
// card in millimetres), with the camera's pixel size and the site: the window takes them into
// its fields as orvalis-cli takes them, so both give the same aperture, ratio and result.
TEST_F(WindowBesideCli, FitsHeaderGivesTheWindowAndTheCommandLineTheSameOptics) {
    fitsfile_test::TFitsLayout layout;
    layout.Texts = {{"DATE-OBS", "2015-03-01T00:00:00"}, {"OBJECT", "Jupiter"}};
    layout.Floats = {{"XPIXSZ", 3.76F}, {"APTDIA", 203.2F}};
    layout.Numbers = {{"SITELONG", 127.5}, {"SITELAT", 37.25}};
    const cv::Mat disk = Picture({"grey", CV_16UC1, {95, 95}, 0, 150 * 255});
    const QString file = Folder.filePath("jupiter.fits");
    fitsfile_test::FitsBytes(QFile::encodeName(file).toStdString(), {disk}, layout);
    TMainForm& window = OpenInWindow(file);
    EXPECT_EQ(window.Edit6->text(), "203");
    EXPECT_EQ(window.Edit1->text(), "3.76");
    EXPECT_FALSE(window.OpeningNoteLabel->isVisible())
        << window.OpeningNoteLabel->text().toStdString();

    const TCliResult json = RunCli({"measure", file, "--json"});
    ASSERT_EQ(json.Status, ExitSuccess) << json.Err.toStdString();
    const QJsonObject line = json.JsonLines().at(0);
    EXPECT_EQ(line["capture"].toObject()["aperture_mm"].toInt(), 203);
    EXPECT_EQ(line["capture"].toObject()["aperture_source"].toString(), "fits");
    EXPECT_EQ(window.Label17->text(), QStringLiteral("FL = %1mm (F/%2)")
                                          .arg(line["focal_length_mm"].toInt())
                                          .arg(line["focal_ratio"].toDouble(), 0, 'f', 1));
    const TCliResult text = RunCli({"measure", file});
    ASSERT_EQ(text.OutLines().size(), 2);
    window.CopyResult();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.OutLines()[1]);
}

// "Measure every frame…" on the sample video gives the summary orvalis-cli prints for it.
TEST_F(WindowBesideCli, EveryFrameOfTheSampleVideoGivesTheCommandLinesSummary) {
    const QString video = QStringLiteral(ORVALIS_BUILD_DIR "/samples/jupiter.ser");
    TMainForm& window = OpenInWindow(video);
    window.MeasureFramesAction->trigger();
    ASSERT_FALSE(window.FramesWindow.isNull());
    QSignalSpy finished(window.FramesWindow, &TFramesWindow::Finished);
    ASSERT_TRUE(finished.wait(FramesTimeoutMs));
    const QString summary = window.FramesWindow->SummaryLabel->text();

    const TCliResult text = RunCli({"measure", video, "--target", "jupiter"});
    ASSERT_EQ(text.Status, ExitSuccess) << text.Err.toStdString();
    EXPECT_TRUE(text.OutLines().constLast().startsWith(video + ": summary: " + summary + "; "))
        << text.OutLines().constLast().toStdString() << "\n/ window: " << summary.toStdString();
    EXPECT_TRUE(summary.startsWith("6 of 6 measured")) << summary.toStdString();
}

} // namespace
