#include "CliProcess.h"

#include "camera/SerVideo.h"
#include "cli/CliRun.h"
#include "support/FitsCards.h"
#include "support/FitsTestFiles.h"
#include "support/SerWriter.h"
#include "workflow/FocalLengthSummary.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// 2015-03-01 00:00 UT, Jupiter near opposition, given as an option or carried by a file.
const QStringList OptionTime{"--time", "2015-03-01T09:00", "--tz", "Asia/Seoul"};
const QStringList LaterOptionTime{"--time", "2015-09-01T09:00", "--tz", "Asia/Seoul"};
constexpr char FileTimeUtc[] = "2015-03-01T00:00:00Z";

cv::Mat GreyDisk(int radius_px, int grey = 200) {
    cv::Mat picture(160, 200, CV_8UC1, cv::Scalar(0));
    if (radius_px > 0) {
        cv::circle(picture, {100, 80}, radius_px, cv::Scalar(grey), cv::FILLED, cv::LINE_AA);
    }
    return picture;
}

class CaptureCli : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

    QString Png(const QString& name, const cv::Mat& picture) const {
        const QString path = Folder.filePath(name);
        EXPECT_TRUE(cv::imwrite(QFile::encodeName(path).toStdString(), picture));
        return path;
    }
    QString Fits(const QString& name, const fitsfile_test::TFitsLayout& layout) const {
        const QString path = Folder.filePath(name);
        fitsfile_test::FitsBytes(QFile::encodeName(path).toStdString(), {GreyDisk(40)}, layout);
        return path;
    }
    QString Ser(const QString& name, const serfile::TSerLayout& layout,
                const std::vector<cv::Mat>& frames, std::size_t cut_bytes = 0) const {
        const QString path = Folder.filePath(name);
        serfile::Bytes bytes = serfile::SerBytes(layout, frames);
        bytes.resize(bytes.size() - cut_bytes);
        serfile::WriteFile(QFile::encodeName(path).toStdString(), bytes);
        return path;
    }

    QTemporaryDir Folder;
};

fitsfile_test::TFitsLayout TimedFits() {
    fitsfile_test::TFitsLayout layout;
    layout.ImageType = BYTE_IMG;
    layout.Texts = {{"DATE-OBS", "2015-03-01T00:00:00"}, {"OBJECT", "Jupiter"}};
    layout.Numbers = {{"XPIXSZ", 2.4}, {"APTDIA", 235}};
    return layout;
}

TEST_F(CaptureCli, EachFileGivesItsOwnTimeAndOptionsGivenWin) {
    const cv::Mat disk = GreyDisk(40);
    const QString plain = Png("DSC01234.png", disk);
    const TCliResult reference =
        RunCli(QStringList{"measure", plain, "--target", "jupiter", "--json"} + OptionTime);
    ASSERT_EQ(reference.Status, ExitSuccess) << reference.Err.toStdString();
    const double reference_arcsec = reference.JsonLines().at(0)["arcsec"].toDouble();

    const QString named = Png("2015-03-01-0000_0-Jupiter.png", disk);
    const QString fits = Fits("capture.fits", TimedFits());
    struct TCase {
        const char* What;
        QStringList Arguments;
        const char* TimeSource;
        const char* PixelSource;
        bool SameInstant; // as the reference
    };
    const TCase cases[] = {
        {"name", {named, "--target", "jupiter"}, "name", "default", true},
        {"FITS header, target from OBJECT", {fits}, "fits", "fits", true},
        {"options over the header",
         QStringList{fits, "--pixel-size", "3.75", "--target", "jupiter"} + LaterOptionTime,
         "option", "option", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TCliResult run = RunCli(QStringList{"measure", "--json"} + c.Arguments);
        ASSERT_EQ(run.Status, ExitSuccess) << run.Err.toStdString();
        const QJsonObject line = run.JsonLines().at(0);
        const QJsonObject capture = line["capture"].toObject();
        EXPECT_EQ(capture["time_source"].toString(), c.TimeSource);
        EXPECT_EQ(capture["pixel_size_source"].toString(), c.PixelSource);
        EXPECT_EQ(line["arcsec"].toDouble() == reference_arcsec, c.SameInstant);
        if (c.SameInstant) {
            EXPECT_EQ(capture["time_utc"].toString(), FileTimeUtc);
        }
    }
    const QJsonObject from_header =
        RunCli({"measure", "--json", fits}).JsonLines().at(0)["capture"].toObject();
    EXPECT_EQ(from_header["pixel_size_um"].toDouble(), 2.4);
    EXPECT_EQ(from_header["aperture_mm"].toInt(), 235);
    EXPECT_EQ(from_header["target"].toString(), "Jupiter");
}

TEST_F(CaptureCli, AFileWithoutATimeIsAUsageErrorNamingItAndTheOthersAreMeasured) {
    const QString plain = Png("DSC01234.png", GreyDisk(40));
    const QString named = Png("2015-03-01-0000_0-Jupiter.png", GreyDisk(40));
    const TCliResult run = RunCli({"measure", plain, named, "--target", "jupiter", "--json"});
    EXPECT_EQ(run.Status, ExitUsage);
    EXPECT_TRUE(run.Err.contains(plain + ": ")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("--time")) << run.Err.toStdString();
    const std::vector<QJsonObject> lines = run.JsonLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].contains("error"));
    EXPECT_EQ(lines[1]["capture"].toObject()["time_source"].toString(), "name");
}

// Five frames of disks 2 px apart in radius and one without a disk: the summary's median is
// the middle frame's, its spread and error follow from the frames' own focal lengths.
TEST_F(CaptureCli, VideoIsMeasuredFrameByFrameThenSummarised) {
    serfile::TSerLayout layout;
    layout.Width = 200;
    layout.Height = 160;
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 6; ++i) {
        frames.push_back(GreyDisk(i < 5 ? 36 + 2 * i : 0));
        layout.FrameTicks.push_back(serfile::Ticks(2015, 3, 1, 0, 0, i));
    }
    const QString video = Ser("jupiter.ser", layout, frames);
    const TCliResult run =
        RunCli({"measure", video, "--target", "jupiter", "--json", "--jobs", "2"});
    ASSERT_EQ(run.Status, ExitSuccess) << run.Err.toStdString();
    const std::vector<QJsonObject> lines = run.JsonLines();
    ASSERT_EQ(lines.size(), 7u);
    std::vector<double> focal_lengths;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]["frame"].toInt(), i + 1);
        EXPECT_EQ(lines[i]["time_utc"].toString(), QStringLiteral("2015-03-01T00:00:0%1Z").arg(i));
        if (i < 5) {
            focal_lengths.push_back(lines[i]["focal_length_mm"].toDouble());
        }
    }
    EXPECT_TRUE(lines[5].contains("rejected"));
    ASSERT_TRUE(std::is_sorted(focal_lengths.begin(), focal_lengths.end()));
    const QJsonObject summary = lines[6]["summary"].toObject();
    EXPECT_EQ(summary["used"].toInt(), 5);
    EXPECT_EQ(summary["rejected"].toInt(), 1);
    EXPECT_EQ(summary["frame_times"].toString(), "trailer");
    const QJsonObject fl = summary["focal_length_mm"].toObject();
    EXPECT_EQ(fl["median"].toDouble(), focal_lengths[2]);
    std::vector<double> deviations;
    for (double value : focal_lengths) {
        deviations.push_back(std::abs(value - focal_lengths[2]));
    }
    std::sort(deviations.begin(), deviations.end());
    EXPECT_NEAR(fl["sigma"].toDouble(), MadToSigma * deviations[2], 1e-9);
    EXPECT_NEAR(fl["standard_error"].toDouble(),
                MedianErrorPerMeanError * fl["sigma"].toDouble() / std::sqrt(5.0), 1e-9);
    EXPECT_FALSE(summary["precise_focal_length_mm"].isNull());
}

// A video cut inside its last frame, without per-frame times: every frame takes the header's
// start, and only whole frames are picked.
TEST_F(CaptureCli, CutVideoMeasuresItsWholeFramesAtTheHeadersTime) {
    serfile::TSerLayout layout;
    layout.Width = 200;
    layout.Height = 160;
    layout.StartUtcTicks = serfile::Ticks(2015, 3, 1, 0, 0, 0);
    const std::vector<cv::Mat> frames(6, GreyDisk(40));
    const QString video = Ser("cut.ser", layout, frames, 100);
    const TCliResult run = RunCli({"measure", video, "--target", "jupiter", "--json", "--frames",
                                   "2-", "--every", "2", "--summary"});
    ASSERT_EQ(run.Status, ExitSuccess) << run.Err.toStdString();
    const std::vector<QJsonObject> lines = run.JsonLines();
    ASSERT_EQ(lines.size(), 4u); // frames 2 and 4, the video's summary, the run's
    EXPECT_EQ(lines[0]["frame"].toInt(), 2);
    EXPECT_EQ(lines[1]["frame"].toInt(), 4);
    EXPECT_EQ(lines[1]["time_utc"].toString(), FileTimeUtc);
    const QJsonObject summary = lines[2]["summary"].toObject();
    EXPECT_EQ(summary["frames_missing"].toInt(), 1);
    EXPECT_EQ(summary["frame_times"].toString(), "header");
    EXPECT_EQ(lines[3]["summary"].toObject()["used"].toInt(), 2);
}

// A video that shrinks while its frames are read names what happened for each frame it no
// longer gives (no system error of another call, no time of the epoch) and fails the run.
TEST_F(CaptureCli, AVideoThatShrinksWhileReadSaysSoAndFails) {
    constexpr int Frames = 300, Kept = 10;
    serfile::TSerLayout layout;
    layout.Width = 200;
    layout.Height = 160;
    layout.StartUtcTicks = serfile::Ticks(2015, 3, 1, 0, 0, 0);
    const QString video = Ser("shrinking.ser", layout, std::vector<cv::Mat>(Frames, GreyDisk(40)));
    QProcess process;
    process.start(QStringLiteral(ORVALIS_CLI_PATH),
                  {"measure", video, "--target", "jupiter", "--jobs", "1"});
    // A few frames are read ahead of the output: the first line leaves most unread.
    ASSERT_TRUE(process.waitForReadyRead(60000));
    ASSERT_EQ(::truncate(QFile::encodeName(video).constData(),
                         off_t(SerHeaderBytes) + off_t(Kept) * 200 * 160),
              0);
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), ExitFailure);
    EXPECT_TRUE(err.contains("ends before frame 300: the file became shorter while it was read"))
        << err.toStdString();
    EXPECT_FALSE(out.contains("1899") || err.contains("1899"));
    EXPECT_FALSE(err.contains("out of range"));
}

// Each bad camera file is named with what is wrong with it; the good file is measured and the
// status is that of a failed picture.
TEST_F(CaptureCli, BadCameraFilesAreNamedAndTheOthersMeasured) {
    fitsfile_test::TFitsLayout no_image;
    no_image.Axes = {0};
    fitsfile_test::TFitsLayout four_axes;
    four_axes.ImageType = BYTE_IMG;
    four_axes.Axes = {200, 160, 3, 2};
    fitsfile_test::TFitsLayout bad_time = TimedFits();
    bad_time.Texts["DATE-OBS"] = "the fifteenth of July";
    serfile::TSerLayout huge;
    huge.Width = 1 << 20;
    huge.Height = 1 << 20;
    serfile::TSerLayout unknown_colour;
    unknown_colour.Width = 200;
    unknown_colour.Height = 160;
    unknown_colour.ColourId = 7;
    const QString no_image_path = Folder.filePath("no-image.fits");
    fitsfile_test::FitsBytes(QFile::encodeName(no_image_path).toStdString(), {}, no_image);
    const QString four_axes_path = Folder.filePath("four-axes.fits");
    fitsfile_test::FitsBytes(QFile::encodeName(four_axes_path).toStdString(),
                             std::vector<cv::Mat>(6, GreyDisk(40)), four_axes);
    const struct {
        QString File;
        const char* Message;
    } cases[] = {
        {no_image_path, "FITS file without an image"},
        {four_axes_path, "FITS image of 4"},
        {Fits("bad-time.fits", bad_time), "FITS DATE-OBS"},
        {Ser("huge.ser", huge, {}), "SER"},
        {Ser("colour.ser", unknown_colour, {GreyDisk(40)}), "SER colour id 7"},
        // Once a crash inside cfitsio, before any check of the program's own.
        {QString(ORVALIS_TEST_DATA) + "/hostile/naxis104.fits", "FITS image of 104 axes"},
        {[this] {
             const QString path = Folder.filePath("doubles.fits");
             const fitscards::Bytes header =
                 fitscards::Hdu(fitscards::ImageCards(-64, {20000, 15000, 3}));
             serfile::WriteFile(QFile::encodeName(path).toStdString(), header);
             return path;
         }(),
         "FITS image of 20000 x 15000 pixels in 3 planes of 8-byte samples needs 6867 MiB, "
         "beyond the limit of 2048 MiB"},
    };
    QStringList files;
    for (const auto& c : cases) {
        files << c.File;
    }
    const QString good = Png("good.png", GreyDisk(40));
    const TCliResult run =
        RunCli(QStringList{"measure", "--target", "jupiter"} + files + OptionTime << good);
    EXPECT_EQ(run.Status, ExitFailure);
    const QStringList errors = run.Err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), std::size(cases)) << run.Err.toStdString();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].File.toStdString());
        EXPECT_TRUE(errors[qsizetype(i)].startsWith("orvalis-cli: " + cases[i].File + ": " +
                                                    cases[i].Message))
            << errors[qsizetype(i)].toStdString();
    }
    EXPECT_TRUE(run.Out.startsWith(good + ": FL = ")) << run.Out.toStdString();
}

} // namespace
