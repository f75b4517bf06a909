#include "CliProcess.h"

#include "cli/CliRun.h"

#include <QProcess>

#include <gtest/gtest.h>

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
    const TCliResult asFile = RunCli(QStringList{"measure"} + options + QStringList{"--", "-dash.png"});
    EXPECT_EQ(asFile.Status, ExitFailure) << asFile.Err.toStdString();
    EXPECT_TRUE(asFile.Err.contains("-dash.png")) << asFile.Err.toStdString();
}

} // namespace
