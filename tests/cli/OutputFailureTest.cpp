#include "CliProcess.h"

#include "cli/CliRun.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int RunTimeoutMs = 60000;

// Results written to a full device are lost: the run says so and does not end in success.
TEST(CliOutput, AFullDeviceIsNoSuccess) {
    const QStringList runs[] = {
        {"readout", "--target", "jupiter", "--time", "2015-03-01T09:00", "--utc"},
        {"--help"},
    };
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(ORVALIS_CLI_PATH), arguments);
        ASSERT_TRUE(process.waitForFinished(RunTimeoutMs));
        EXPECT_EQ(process.exitCode(), ExitFailure);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
                  "orvalis-cli: unable to write to standard output\n");
    }
}

// "--" ends the options: a file whose name begins with "-" is a file.
TEST(CliArguments, DoubleDashEndsTheOptions) {
    const QStringList options = {"--target", "jupiter", "--time", "2015-03-01T09:00", "--utc"};
    const TCliResult asOption = RunCli(QStringList{"measure", "-dash.png"} + options);
    EXPECT_EQ(asOption.Status, ExitUsage);
    const TCliResult asFile =
        RunCli(QStringList{"measure"} + options + QStringList{"--", "-dash.png"});
    EXPECT_EQ(asFile.Status, ExitFailure) << asFile.Err.toStdString();
    EXPECT_TRUE(asFile.Err.contains("-dash.png")) << asFile.Err.toStdString();
}

// A Latin-1 "café.png" (byte E9, no UTF-8) is measured under its own bytes; a name with an
// escape sequence never reaches the terminal raw. Both are named with their bytes escaped.
TEST(CliArguments, FileNamesAreTheFileSystemsBytes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string base = folder.path().toStdString() + "/";
    cv::Mat disk(120, 160, CV_8UC3, cv::Scalar::all(0));
    cv::circle(disk, {80, 60}, 30, cv::Scalar::all(200), cv::FILLED);
    const std::string latin1 = base + "caf\xE9.png";
    ASSERT_TRUE(cv::imwrite(latin1, disk));
    const std::string escape = base + "\x1B]0;title\x07.png"; // missing: named in the error
    const TByteCliResult run = RunCliBytes(
        {"measure", "--target", "jupiter", "--time", "2015-03-01T09:00", "--utc", latin1, escape});
    EXPECT_EQ(run.Status, ExitFailure);
    EXPECT_EQ(run.Out.rfind(base + "caf\\xE9.png: FL = ", 0), 0u) << run.Out;
    EXPECT_EQ(run.Err.find('\x1B'), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(base + "\\x1B]0;title\\x07.png: "), std::string::npos) << run.Err;
    std::remove(latin1.c_str()); // a name QTemporaryDir cannot spell
}

} // namespace
