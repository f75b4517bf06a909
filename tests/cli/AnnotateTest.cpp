#include "CliProcess.h"

#include "cli/CliRun.h"
#include "measure/CaptionBlock.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <csignal>
#include <sys/resource.h>

namespace {

const QStringList JupiterOptions{"--target",         "jupiter", "--time",
                                 "2015-03-01T09:00", "--tz",    "Asia/Seoul"};
constexpr int PictureWidth = 300;
constexpr int PictureHeight = 200;
constexpr int CaptionLineCount = 3; // focal lengths, target and UT, optics
constexpr int RunTimeoutMs = 60000;

// A grey disk on black and the folder the annotated pictures go to.
class Annotate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        cv::Mat picture(PictureHeight, PictureWidth, CV_8UC3, cv::Scalar::all(0));
        cv::circle(picture, {150, 100}, 60, cv::Scalar::all(200), cv::FILLED);
        Picture = Folder.filePath("disk.png");
        ASSERT_TRUE(cv::imwrite(QFile::encodeName(Picture).toStdString(), picture));
        ASSERT_TRUE(QDir().mkpath(Out()));
    }
    QString Out() const { return Folder.filePath("out"); }
    QString Annotated(const QString& name) const { return Out() + "/" + name; }
    QStringList Arguments() const {
        return QStringList{"measure", Picture} + JupiterOptions << "--annotate" << Out();
    }
    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir Folder;
    QString Picture;
};

// Beneath the picture as shown, a caption block of white text on black.
TEST_F(Annotate, CaptionBlockBeneathThePicture) {
    const TCliResult run = RunCli(Arguments());
    ASSERT_EQ(run.Status, ExitSuccess) << run.Err.toStdString();
    const QImage annotated(Annotated("disk-annotated.png"));
    ASSERT_EQ(annotated.height(), PictureHeight + CaptionHeight(CaptionLineCount));
    ASSERT_GE(annotated.width(), PictureWidth);
    int white = 0;
    for (int y = PictureHeight; y < annotated.height(); ++y) {
        for (int x = 0; x < annotated.width(); ++x) {
            const QColor c = annotated.pixelColor(x, y);
            white += c.red() > 200 && c.green() > 200 && c.blue() > 200;
            ASSERT_EQ(c.red(), c.blue()) << "caption pixels are grey, at " << x << "," << y;
        }
    }
    EXPECT_GT(white, 200); // three lines of text, not an empty band
}

// An existing file of the name, or a symlink planted there to the picture itself, is left as
// it was: the next free name is taken.
TEST_F(Annotate, NeverWritesOverAFileOrThroughASymlink) {
    const QByteArray picture = Bytes(Picture);
    const struct {
        const char* Name;
        bool Symlink;
    } planted[] = {{"disk-annotated.png", true}, {"disk-annotated-2.png", false}};
    for (const auto& p : planted) {
        if (p.Symlink) {
            ASSERT_TRUE(QFile::link(Picture, Annotated(p.Name)));
        } else {
            QFile file(Annotated(p.Name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("an earlier result");
        }
    }
    const TCliResult run = RunCli(Arguments() << "--json");
    ASSERT_EQ(run.Status, ExitSuccess) << run.Err.toStdString();
    EXPECT_EQ(run.JsonLines().at(0)["annotated"].toString(), Annotated("disk-annotated-3.png"));
    EXPECT_EQ(Bytes(Picture), picture);
    EXPECT_EQ(QFile::symLinkTarget(Annotated("disk-annotated.png")), Picture);
    EXPECT_EQ(Bytes(Annotated("disk-annotated-2.png")), "an earlier result");
    EXPECT_FALSE(QImage(Annotated("disk-annotated-3.png")).isNull());
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3)
        << "no temporary file left";
}

// A write that fails (the file-size limit here, as a full disk would) fails the file and
// leaves no part of a picture, while the measurement is still printed.
TEST_F(Annotate, FailingWriteKeepsTheMeasurement) {
    QProcess process;
    process.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{1024, 1024}; // bytes: far below any annotated picture
        setrlimit(RLIMIT_FSIZE, &small);
    });
    process.start(QStringLiteral(ORVALIS_CLI_PATH), Arguments() << "--json");
    ASSERT_TRUE(process.waitForFinished(RunTimeoutMs));
    EXPECT_EQ(process.exitCode(), ExitFailure);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(out.contains("\"focal_length_mm\":")) << out.toStdString();
    EXPECT_TRUE(out.contains("\"annotate_error\":")) << out.toStdString();
    EXPECT_TRUE(err.contains(Picture + ": cannot write the annotated picture " +
                             Annotated("disk-annotated.png") + ": File too large"))
        << err.toStdString();
    EXPECT_TRUE(QDir(Out()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

} // namespace
