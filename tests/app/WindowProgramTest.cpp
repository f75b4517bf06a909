#include "app/WindowCommandLine.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int RunMilliseconds = 10000; // far more than printing takes; a window never ends

// The built `orvalis` with `arguments` where no display can be had: a window would fail or
// hang, so an answer proves none was made.
struct TRun {
    int Status = -1;
    QString Out;
};
TRun RunWithoutDisplay(const QStringList& arguments) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(QString::fromLatin1(display));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ORVALIS_WINDOW_PATH), arguments);
    if (!program.waitForFinished(RunMilliseconds)) {
        program.kill();
        program.waitForFinished();
        return {};
    }
    const int status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    return {status, QString::fromLocal8Bit(program.readAllStandardOutput())};
}

TEST(WindowProgram, HelpAndVersionPrintAndEndWithoutAWindow) {
    const struct {
        QStringList Arguments;
        QString Out;
    } runs[] = {{{"--help"}, WindowUsageText()},
                {{"-h"}, WindowUsageText()},
                {{"--version"}, WindowVersionText()},
                {{"-style", "fusion", "--version"}, WindowVersionText()}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Arguments.join(' ').toStdString());
        const TRun result = RunWithoutDisplay(run.Arguments);
        EXPECT_EQ(result.Status, 0);
        EXPECT_EQ(result.Out.toStdString(), run.Out.toStdString());
    }
    EXPECT_TRUE(WindowVersionText().startsWith("orvalis 0.")) << WindowVersionText().toStdString();
}

TEST(WindowProgram, CommandLineTakesOnlyItsOwnOptions) {
    using Arguments = std::vector<std::string>;
    EXPECT_EQ(WindowCommand({}), TWindowCommand::Window);
    EXPECT_EQ(WindowCommand(Arguments{"jupiter.png"}), TWindowCommand::Window);
    EXPECT_EQ(WindowCommand(Arguments{"-platform", "offscreen", "--help"}), TWindowCommand::Help);
    EXPECT_EQ(WindowCommand(Arguments{"--", "--help"}), TWindowCommand::Window);
    EXPECT_EQ(PictureArgument(Arguments{"jupiter.png"}), "jupiter.png");
    EXPECT_EQ(PictureArgument(Arguments{"--", "--help"}), "--help");
    EXPECT_EQ(PictureArgument(Arguments{"--"}), std::nullopt);
    EXPECT_EQ(PictureArgument({}), std::nullopt);
}

std::set<std::string> LongOptions(const QString& text) {
    std::set<std::string> found;
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral(R"((?<![\w-])(--[a-z][a-z-]*))")).globalMatch(text)) {
        found.insert(match.captured(1).toStdString());
    }
    return found;
}

// The usage text is the source of truth: the manual page names the same options.
TEST(WindowProgram, ManualPageFollowsTheUsageText) {
    QFile page(QStringLiteral(ORVALIS_SOURCE_DIR "/packaging/orvalis.1.in"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text =
        QString::fromUtf8(page.readAll()).replace(QLatin1String("\\-"), QLatin1String("-"));
    const std::set<std::string> options = LongOptions(WindowUsageText());
    EXPECT_EQ(options, (std::set<std::string>{"--help", "--version"}));
    EXPECT_EQ(LongOptions(text), options);
    EXPECT_FALSE(text.contains("takes no options"));
}

} // namespace
