#include "CliProcess.h"
#include "cli/AnnotatedPicture.h"
#include "cli/CliRun.h"
#include "support/HostilePictureFiles.h"

#include <OrvalisVersion.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <sstream>

namespace {

// Jupiter, 2015-03-01 09:00 in Seoul: 44.6" (the window's reference readout).
const QStringList JupiterOptions{"--target",         "jupiter", "--time",
                                 "2015-03-01T09:00", "--tz",    "Asia/Seoul"};
constexpr double JupiterArcSec = 44.6;
constexpr double ArcSecondsPerRadian = 206265;
constexpr double DefaultPixelSizeMm = 0.00375;
constexpr int DefaultApertureMm = 203;

// A tilted bright ellipse on black, 480 x 400: major axis 2 x 120 px along 30 degrees, so
// elongated (as Saturn with its rings) that its smallest rectangle follows its axes.
constexpr int DiskSemiMajorPx = 120;
constexpr int DiskSemiMinorPx = 50;
cv::Mat DiskPicture(int type, double brightness) {
    cv::Mat picture(400, 480, type, cv::Scalar::all(0));
    cv::ellipse(picture, {300, 200}, {DiskSemiMajorPx, DiskSemiMinorPx}, 30, 0, 360,
                cv::Scalar::all(brightness), cv::FILLED);
    return picture;
}

// Pictures written to a fresh temporary folder.
class MeasureCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

    QString Write(const QString& name, const cv::Mat& picture) const {
        const QString path = Folder.filePath(name);
        EXPECT_TRUE(cv::imwrite(QFile::encodeName(path).toStdString(), picture));
        return path;
    }
    QString WriteBytes(const QString& name, const QByteArray& bytes) const {
        const QString path = Folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir Folder;
};

// The focal length of a disk of known size: 206265 x D x pixel size / arc seconds. The
// detector's smoothing widens the disk by a pixel on each side and the half side is truncated,
// so the measured D is within 3 px of the drawn one.
constexpr int MeasuredDiameterTolerancePx = 3;
TEST_F(MeasureCommand, GreyColourAndDeepPicturesGiveTheDisksFocalLength) {
    const QStringList files{Write("colour.png", DiskPicture(CV_8UC3, 200)),
                            Write("grey.png", DiskPicture(CV_8UC1, 200)),
                            Write("deep.png", DiskPicture(CV_16UC1, 200 * 255))};
    const TCliResult run = RunCli(QStringList{"measure"} + files + JupiterOptions << "--json");
    ASSERT_EQ(run.Status, ExitSuccess) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    const std::vector<QJsonObject> lines = run.JsonLines();
    ASSERT_EQ(lines.size(), 3u);
    const double drawn_fl =
        ArcSecondsPerRadian * 2 * DiskSemiMajorPx * DefaultPixelSizeMm / JupiterArcSec;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QJsonObject& o = lines[i];
        SCOPED_TRACE(files[static_cast<qsizetype>(i)].toStdString());
        EXPECT_EQ(o["file"].toString(), files[static_cast<qsizetype>(i)]);
        EXPECT_NEAR(o["distance_px"].toInt(), 2 * DiskSemiMajorPx, MeasuredDiameterTolerancePx);
        EXPECT_NEAR(o["focal_length_mm"].toInt(), drawn_fl,
                    drawn_fl * MeasuredDiameterTolerancePx / (2 * DiskSemiMajorPx));
        EXPECT_NEAR(o["focal_ratio"].toDouble(),
                    o["focal_length_mm"].toDouble() / DefaultApertureMm, 1e-12);
        EXPECT_NEAR(o["arcsec"].toDouble(), JupiterArcSec, 1e-9);
        const QJsonArray centre = o["box"].toObject()["center"].toArray();
        EXPECT_NEAR(centre[0].toDouble(), 300, 1);
        EXPECT_NEAR(centre[1].toDouble(), 200, 1);
        // The points lie on the major axis, 30 degrees below the x axis on the screen.
        const QJsonArray p1 = o["point1"].toArray();
        const QJsonArray p2 = o["point2"].toArray();
        const double dx = p2[0].toDouble() - p1[0].toDouble();
        const double dy = p2[1].toDouble() - p1[1].toDouble();
        EXPECT_NEAR(std::remainder(std::atan2(dy, dx) * 180 / M_PI - 30, 180), 0, 1);
    }
}

// Jobs beyond the cores would only hold more pictures in memory: cut to the cores, and said;
// the results are those of one job.
TEST_F(MeasureCommand, JobsBeyondTheCoresAreCutAndSaid) {
    const QStringList files{Write("a.png", DiskPicture(CV_8UC3, 200)),
                            Write("b.png", DiskPicture(CV_8UC1, 200))};
    const TCliResult one = RunCli(QStringList{"measure"} + files + JupiterOptions << "--jobs"
                                                                                  << "1");
    const TCliResult many = RunCli(QStringList{"measure"} + files + JupiterOptions << "--jobs"
                                                                                   << "256");
    ASSERT_EQ(many.Status, ExitSuccess) << many.Err.toStdString();
    EXPECT_TRUE(one.Err.isEmpty()) << one.Err.toStdString();
    EXPECT_TRUE(many.Err.contains(QRegularExpression(
        "^orvalis-cli: --jobs 256 is more than the \\d+ cores this process may use: \\d+ jobs\n$")))
        << many.Err.toStdString();
    EXPECT_EQ(many.Out, one.Out);
}

// Text output: the window's focal-length label and information rows, the locale's separator.
TEST_F(MeasureCommand, TextLineInTheUsersLocale) {
    const QString file = Write("disk.png", DiskPicture(CV_8UC3, 200));
    const TCliResult json = RunCli(QStringList{"measure", file} + JupiterOptions << "--json");
    const TCliResult text = RunCli(QStringList{"measure", file} + JupiterOptions, "de_DE.UTF-8");
    ASSERT_EQ(text.Status, ExitSuccess) << text.Err.toStdString();
    ASSERT_EQ(json.JsonLines().size(), 1u);
    const QJsonObject o = json.JsonLines()[0];
    const QJsonArray p1 = o["point1"].toArray();
    const QJsonArray p2 = o["point2"].toArray();
    const QJsonObject box = o["box"].toObject();
    const QString expected =
        QStringLiteral("%1: FL = %2mm (F/%3) Distance: %4 P1(%5, %6) P2(%7, %8) "
                       "Bounds(W:%9, H:%10, A:%11°)")
            .arg(file)
            .arg(o["focal_length_mm"].toInt())
            .arg(QString::number(o["focal_ratio"].toDouble(), 'f', 1).replace('.', ','))
            .arg(o["distance_px"].toInt())
            .arg(p1[0].toInt())
            .arg(p1[1].toInt())
            .arg(p2[0].toInt())
            .arg(p2[1].toInt())
            .arg(QString::number(box["width"].toDouble(), 'f', 0))
            .arg(QString::number(box["height"].toDouble(), 'f', 0))
            .arg(QString::number(box["angle_deg"].toDouble(), 'f', 1).replace('.', ','));
    // Then the result line, its numbers in the same locale.
    const QString result =
        QStringLiteral("%1; Jupiter; 2015-03-01 00:00 UT; FL = %2mm (F/%3); precise FL")
            .arg(file)
            .arg(o["focal_length_mm"].toInt())
            .arg(QString::number(o["focal_ratio"].toDouble(), 'f', 1).replace('.', ','));
    ASSERT_EQ(text.OutLines().size(), 2) << text.Out.toStdString();
    EXPECT_EQ(text.OutLines()[0].toStdString(), expected.toStdString());
    EXPECT_TRUE(text.OutLines()[1].startsWith(result)) << text.Out.toStdString();
    EXPECT_TRUE(text.OutLines()[1].endsWith(QStringLiteral("pixel 3,75 \u00b5m, aperture 203 mm, "
                                                           "44,6\", lon 127,031863\u00b0, lat "
                                                           "37,51523\u00b0")))
        << text.Out.toStdString();
}

// Every failing picture is named on standard error and in its JSON line; the others go on and
// the status is 1.
TEST_F(MeasureCommand, FailingPicturesAreReportedAndTheOthersMeasured) {
    cv::Mat with_alpha;
    cv::cvtColor(DiskPicture(CV_8UC3, 200), with_alpha, cv::COLOR_BGR2BGRA);
    const struct {
        QString File;
        const char* Message; // empty for a picture that is measured
    } cases[] = {
        {Folder.filePath("missing.png"), "cannot read the picture"},
        {WriteBytes("corrupt.png", "not a picture at all"), "cannot read the picture"},
        {Write("alpha.png", with_alpha), "Cannot open a picture with 4 channels"},
        {Write("black.png", DiskPicture(CV_8UC3, 0)), "no disk brighter than the threshold 25"},
        {Write("faint.png", DiskPicture(CV_8UC3, 25)), "no disk brighter than the threshold 25"},
        {Write("disk.png", DiskPicture(CV_8UC3, 26)), ""},
    };
    QStringList files;
    for (const auto& c : cases) {
        files << c.File;
    }
    const TCliResult json = RunCli(QStringList{"measure"} + files + JupiterOptions << "--json");
    const TCliResult text = RunCli(QStringList{"measure"} + files + JupiterOptions);
    EXPECT_EQ(json.Status, ExitFailure);
    EXPECT_EQ(text.Status, ExitFailure);
    const std::vector<QJsonObject> lines = json.JsonLines();
    ASSERT_EQ(lines.size(), std::size(cases));
    const QStringList errors = text.Err.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(json.Err.split('\n', Qt::SkipEmptyParts), errors);
    qsizetype error_index = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.File.toStdString());
        EXPECT_EQ(lines[i]["file"].toString(), c.File);
        if (*c.Message == '\0') {
            EXPECT_FALSE(lines[i].contains("error"));
            EXPECT_GT(lines[i]["focal_length_mm"].toInt(), 0);
            EXPECT_TRUE(text.Out.startsWith(c.File + ": FL = ")) << text.Out.toStdString();
            continue;
        }
        EXPECT_TRUE(lines[i]["error"].toString().startsWith(c.Message))
            << lines[i]["error"].toString().toStdString();
        ASSERT_LT(error_index, errors.size());
        EXPECT_EQ(errors[error_index++],
                  "orvalis-cli: " + c.File + ": " + lines[i]["error"].toString());
    }
    EXPECT_EQ(error_index, errors.size());
    EXPECT_EQ(text.OutLines().size(), 2); // the window's line and the result line
}

// Hostile pictures between two good ones: each is named with a clear message on standard
// error and in its JSON line, the good ones are measured, the status is 1.
TEST_F(MeasureCommand, HostilePicturesAreNamedAndTheOthersGoOn) {
    using namespace hostile;
    const QString good = Write("disk.png", DiskPicture(CV_8UC3, 200));
    QStringList files{good};
    std::vector<std::string> expected{""}; // the start of each file's message; "" measured
    for (const THostileFile& c : HostilePictureFiles()) {
        files << WriteBytes(QString::fromStdString(c.Name),
                            QByteArray(reinterpret_cast<const char*>(c.Content.data()),
                                       qsizetype(c.Content.size())));
        switch (c.Outcome) {
        case TOutcome::Refused:
            expected.push_back(c.Message);
            break;
        case TOutcome::NoPicture:
            expected.push_back("cannot read the picture (missing, unreadable or of a kind no "
                               "decoder reads)");
            break;
        case TOutcome::Unsupported:
            expected.push_back(ChannelsMessage(c.Channels));
            break;
        case TOutcome::Opened:
            expected.push_back("");
            break;
        }
    }
    files << good;
    expected.push_back("");
    const TCliResult run = RunCli(QStringList{"measure"} + files + JupiterOptions << "--json");
    EXPECT_EQ(run.Status, ExitFailure);
    const std::vector<QJsonObject> lines = run.JsonLines();
    ASSERT_EQ(lines.size(), expected.size());
    QStringList errors;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString& file = files[qsizetype(i)];
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(lines[i]["file"].toString(), file);
        if (expected[i].empty()) {
            EXPECT_GT(lines[i]["focal_length_mm"].toInt(), 0);
            continue;
        }
        EXPECT_EQ(lines[i]["error"].toString().toStdString(), expected[i]);
        errors << "orvalis-cli: " + file + ": " + QString::fromStdString(expected[i]);
    }
    EXPECT_EQ(run.Err.split('\n', Qt::SkipEmptyParts), errors);
}

// Annotated pictures never replace a picture of the run or an earlier result of it.
TEST(AnnotationNames, NeverOverAPictureOrAnEarlierResult) {
    const QStringList pictures{"/a/x.png", "/b/x.tif", "/out/y-annotated.png", "/in/y.png"};
    TAnnotationNames names("/out", pictures);
    EXPECT_EQ(names.Next("/a/x.png"), "/out/x-annotated.png");
    EXPECT_EQ(names.Next("/b/x.tif"), "/out/x-annotated-2.png");
    EXPECT_EQ(names.Next("/in/y.png"), "/out/y-annotated-2.png");
    EXPECT_EQ(names.Next("/out/y-annotated.png"), "/out/y-annotated-annotated.png");
}

// The measurement stands; the picture that could not be written is named and fails the run.
TEST_F(MeasureCommand, AnnotatedPictureThatCannotBeWrittenFailsItsFile) {
    const QString picture = Write("disk.png", DiskPicture(CV_8UC3, 200));
    const QString not_a_folder = WriteBytes("taken", "a file where the folder would be");
    const TCliResult run =
        RunCli(QStringList{"measure", picture} + JupiterOptions << "--json"
                                                                << "--annotate" << not_a_folder);
    EXPECT_EQ(run.Status, ExitFailure);
    ASSERT_EQ(run.JsonLines().size(), 1u);
    EXPECT_GT(run.JsonLines()[0]["focal_length_mm"].toInt(), 0);
    EXPECT_FALSE(run.JsonLines()[0].contains("annotated"));
    const QString message = "cannot write the annotated picture " + not_a_folder +
                            "/disk-annotated.png: Not a directory";
    EXPECT_EQ(run.JsonLines()[0]["annotate_error"].toString(), message);
    EXPECT_TRUE(run.Err.contains("orvalis-cli: " + picture + ": " + message))
        << run.Err.toStdString();
}

// A bad option or value: a message naming it, the usage, status 2, nothing on standard output.
TEST(CommandLineErrors, GiveTheUsageAndStatus2) {
    const struct {
        QStringList Arguments;
        const char* Message;
    } cases[] = {
        {{}, "no command given"},
        {{"focus"}, "unknown command 'focus'"},
        {{"readout", "--time", "now"}, "--target is required"},
        {{"readout", "--target", "pluto", "--time", "now"}, "--target: 'pluto' is no target"},
        {{"readout", "--target", "7", "--time", "now"}, "--target: '7' is no target"},
        {{"readout", "--target", "sun"}, "--time is required"},
        {{"readout", "--target", "sun", "--time", "2015-02-30T10:00"},
         "--time: '2015-02-30T10:00' is no date and time"},
        {{"readout", "--target", "sun", "--time", "2015-03-01 10:00"},
         "--time: '2015-03-01 10:00' is not YYYY-MM-DDTHH:MM"},
        {{"readout", "--target", "sun", "--time", "now", "--tz", "Mars/Olympus_Mons"},
         "--tz: 'Mars/Olympus_Mons' is no time zone"},
        {{"readout", "--target", "sun", "--time", "now", "--tz", "Asia/Seoul", "--utc"},
         "--tz and --utc exclude each other"},
        {{"readout", "--target", "sun", "--time", "now", "--lat", "37,5"},
         "--lat: '37,5' is not a number"},
        {{"readout", "--target", "sun", "--time", "now", "--frobnicate"},
         "Unknown option 'frobnicate'"},
        {{"readout", "--target", "sun", "--target", "mars", "--time", "now"},
         "--target is given more than once"},
        {{"readout", "x.png", "--target", "sun", "--time", "now"}, "readout takes no files"},
        {{"readout", "--target", "sun", "--time", "now", "--aperture", "100"},
         "--aperture belongs to measure"},
        {{"measure", "--target", "sun", "--time", "now"}, "measure needs at least one picture"},
        {{"measure", "x.ser", "--target", "sun", "--plot", "frames.jpg"},
         "--plot: 'frames.jpg' must end in .png or .svg"},
        {{"readout", "--target", "sun", "--time", "now", "--plot", "frames.png"},
         "--plot belongs to measure"},
        {{"measure", "x.png", "--target", "sun", "--time", "now", "--pixel-size", "0"},
         "--pixel-size: '0' is not within 0.1 to 100"},
        {{"measure", "x.png", "--target", "sun", "--time", "now", "--pixel-size", "1e-320"},
         "--pixel-size: '1e-320' is not within 0.1 to 100"},
        {{"measure", "x.png", "--target", "sun", "--time", "now", "--pixel-size", "100.5"},
         "--pixel-size: '100.5' is not within 0.1 to 100"},
        {{"measure", "x.png", "--target", "sun", "--time", "now", "--aperture", "203.5"},
         "--aperture: '203.5' must be a positive whole number"},
        {{"measure", "x.png", "--target", "sun", "--time", "now", "--aperture", "20001"},
         "--aperture: '20001' is not within 1 to 20000"},
        {{"readout", "--target", "sun", "--time", "now", "--lon", "1e308"},
         "--lon: '1e308' is not within -180 to 180"},
        {{"readout", "--target", "sun", "--time", "now", "--lon", "-180.001"},
         "--lon: '-180.001' is not within -180 to 180"},
        {{"readout", "--target", "sun", "--time", "now", "--lat", "91"},
         "--lat: '91' is not within -90 to 90"},
        {{"readout", "--target", "sun", "--time", "now", "--lat", "1e4000"}, "--lat: '1e4000' "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const TCliResult run = RunCli(c.Arguments);
        EXPECT_EQ(run.Status, ExitUsage);
        EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
        EXPECT_TRUE(run.Err.startsWith(QString("orvalis-cli: ") + c.Message))
            << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains("Usage:\n  orvalis-cli readout")) << run.Err.toStdString();
    }
}

TEST(CommandLineErrors, HelpAndVersionSucceed) {
    const TCliResult help = RunCli({"--help"});
    EXPECT_EQ(help.Status, ExitSuccess);
    EXPECT_TRUE(help.Out.startsWith("Usage:\n")) << help.Out.toStdString();
    const TCliResult version = RunCli({"--version"});
    EXPECT_EQ(version.Status, ExitSuccess);
    EXPECT_EQ(version.Out, QString("orvalis-cli ") + OrvalisVersion + "\n");
}

// On a terminal, more than a few files show one progress line, cleared before each message.
TEST(MeasureProgress, OnlyForManyFilesOnATerminal) {
    const struct {
        int Files;
        bool Terminal;
        bool Shown;
    } cases[] = {{4, true, true}, {3, true, false}, {4, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Files << " files, terminal " << c.Terminal);
        QStringList files;
        for (int i = 0; i < c.Files; ++i) {
            files << QStringLiteral("/nonexistent/%1.png").arg(i);
        }
        const TCliRequest request =
            ParseCommandLine(QStringList{"measure"} + files + JupiterOptions);
        TCliEnvironment environment;
        environment.ErrorsToTerminal = c.Terminal;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunRequest(request, out, err, environment), ExitFailure);
        const std::string last = QStringLiteral("[%1/%1] ").arg(c.Files).toStdString();
        EXPECT_EQ(err.str().find(last) != std::string::npos, c.Shown) << err.str();
        // Every message starts on a cleared line.
        EXPECT_EQ(err.str().find("\r\x1b[Korvalis-cli: /nonexistent/0.png") != std::string::npos,
                  c.Shown);
    }
}

} // namespace
