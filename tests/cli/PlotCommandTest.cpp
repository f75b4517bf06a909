#include "CliProcess.h"

#include "cli/CliRun.h"
#include "support/SerWriter.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

const QStringList JupiterAtNight{"--target",         "jupiter", "--time",
                                 "2015-03-01T09:00", "--tz",    "Asia/Seoul"};
const QStringList NoDisplay{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
const QSize PlotSize(1000, 600); // PlotFileWidth x PlotFileHeight
constexpr int FrameStep_ms = 1000;

cv::Mat GreyDisk(int radius_px) {
    cv::Mat picture(160, 200, CV_8UC1, cv::Scalar(0));
    if (radius_px > 0) {
        cv::circle(picture, {100, 80}, radius_px, cv::Scalar(200), cv::FILLED, cv::LINE_AA);
    }
    return picture;
}

// The texts an SVG draws, one a line.
QString SvgTexts(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString svg = QString::fromUtf8(file.readAll());
    QStringList texts;
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral("<text[^>]*>([^<]*)</text>")).globalMatch(svg)) {
        texts << match.captured(1);
    }
    return texts.join(u'\n');
}

// The median and its ± of a summary line's `name`, as "M ± E mm".
QString SummaryMedian(const QString& summary, const QString& name) {
    const QRegularExpressionMatch match =
        QRegularExpression(name + QStringLiteral(" median ([0-9.]+) mm, sigma [0-9.]+ mm, ± "
                                                 "([0-9.]+) mm"))
            .match(summary);
    EXPECT_TRUE(match.hasMatch()) << summary.toStdString();
    return match.captured(1) + QStringLiteral(" ± ") + match.captured(2) + QStringLiteral(" mm");
}

class PlotCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

    // Four frames of disks 2 px apart in radius, the third one dark, a second apart.
    QString Video() const {
        const QString path = Folder.filePath("jupiter.ser");
        serfile::WriteFile(QFile::encodeName(path).toStdString(),
                           serfile::DiskVideo({36, 38, 0, 42}, FrameStep_ms));
        return path;
    }
    QString Picture(const QString& name, int radius_px) const {
        const QString path = Folder.filePath(name);
        EXPECT_TRUE(cv::imwrite(QFile::encodeName(path).toStdString(), GreyDisk(radius_px)));
        return path;
    }

    QTemporaryDir Folder;
};

// Without any display, a video's frames plot as PNG and SVG that load back, and the plot
// names the run, its axes with their units, the rejected frame's reason, and both medians with
// the ± the summary printed.
TEST_F(PlotCommand, VideoFramesPlotWithTheSummarysFiguresAndNoDisplay) {
    const QString video = Video();
    const QString png = Folder.filePath("frames.png");
    const QString svg = Folder.filePath("frames.SVG");
    const TCliResult to_png =
        RunCliWithout({"measure", video, "--target", "jupiter", "--plot", png}, NoDisplay);
    ASSERT_EQ(to_png.Status, ExitSuccess) << to_png.Err.toStdString();
    EXPECT_EQ(QImage(png).size(), PlotSize);
    const TCliResult to_svg =
        RunCliWithout({"measure", video, "--target", "jupiter", "--plot", svg}, NoDisplay);
    ASSERT_EQ(to_svg.Status, ExitSuccess) << to_svg.Err.toStdString();
    EXPECT_EQ(to_svg.Out, to_png.Out);
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), PlotSize));

    const QString summary = to_svg.OutLines().constLast();
    const QString texts = SvgTexts(svg);
    for (const QString& expected :
         {QStringLiteral("jupiter.ser: focal length per frame"), QStringLiteral("\nframe\n"),
          QStringLiteral("focal length (mm)"), QStringLiteral("rejected (1): no disk brighter"),
          "\nFL median " + SummaryMedian(summary, QStringLiteral("FL")),
          "precise FL median " + SummaryMedian(summary, QStringLiteral("precise FL"))}) {
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " not in:\n"
                                              << texts.toStdString();
    }
}

// Pictures and a video's frames together plot by their place in the run, the failed picture
// among them.
TEST_F(PlotCommand, PicturesAndFramesPlotByTheirPlaceInTheRun) {
    const QString svg = Folder.filePath("run.svg");
    const QStringList files{Picture("a.png", 40), Picture("dark.png", 0), Video()};
    const TCliResult run =
        RunCli(QStringList{"measure"} + files + JupiterAtNight + QStringList{"--plot", svg});
    EXPECT_EQ(run.Status, ExitFailure); // the dark picture
    const QString texts = SvgTexts(svg);
    EXPECT_TRUE(texts.contains("3 files: focal length per picture or frame"))
        << texts.toStdString();
    EXPECT_TRUE(texts.contains("picture or frame, in the order measured")) << texts.toStdString();
    EXPECT_TRUE(texts.contains("rejected (2): no disk brighter")) << texts.toStdString();
}

// The results stand when the plot cannot be written; the plot is named and fails the run.
TEST_F(PlotCommand, PlotThatCannotBeWrittenFailsTheRunAfterItsResults) {
    const QString not_a_folder = Picture("taken.png", 40);
    const QString plot = not_a_folder + "/frames.png";
    const TCliResult run =
        RunCli({"measure", Video(), "--target", "jupiter", "--plot", plot, "--json"});
    EXPECT_EQ(run.Status, ExitFailure);
    ASSERT_EQ(run.JsonLines().size(), 5u); // four frames and the summary
    EXPECT_TRUE(
        run.Err.contains("orvalis-cli: cannot write the plot " + plot + ": Not a directory"))
        << run.Err.toStdString();
}

} // namespace
