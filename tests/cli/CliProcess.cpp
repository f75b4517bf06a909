#include "CliProcess.h"
#include "support/QtTestApplication.h"

#include <QApplication>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int RunTimeoutMs = 60000;

[[maybe_unused]] const auto* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtTestApplication<QApplication>("cli_tests"));

std::string FileText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

QStringList TCliResult::OutLines() const {
    return Out.split(u'\n', Qt::SkipEmptyParts);
}

std::vector<QJsonObject> TCliResult::JsonLines() const {
    std::vector<QJsonObject> objects;
    for (const QString& line : OutLines()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        objects.push_back(document.object());
    }
    return objects;
}

namespace {

TCliResult RunCliIn(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVALIS_CLI_PATH), arguments);
    TCliResult result;
    if (!process.waitForFinished(RunTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "orvalis-cli did not finish: " << process.errorString().toStdString();
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.Status = process.exitCode();
    result.Out = QString::fromUtf8(process.readAllStandardOutput());
    result.Err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QProcessEnvironment CliEnvironment(const QString& locale) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Seoul"));
    return environment;
}

} // namespace

TCliResult RunCli(const QStringList& arguments, const QString& locale) {
    return RunCliIn(arguments, CliEnvironment(locale));
}

TCliResult RunCliWithout(const QStringList& arguments, const QStringList& unset) {
    QProcessEnvironment environment = CliEnvironment(QStringLiteral("C"));
    for (const QString& name : unset) {
        environment.remove(name);
    }
    return RunCliIn(arguments, environment);
}

TByteCliResult RunCliBytes(const std::vector<std::string>& arguments) {
    std::vector<std::string> texts{ORVALIS_CLI_PATH};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    std::string environment_texts[] = {"LC_ALL=C.UTF-8", "TZ=Asia/Seoul",
                                       "QT_QPA_PLATFORM=offscreen"};
    char* envp[] = {environment_texts[0].data(), environment_texts[1].data(),
                    environment_texts[2].data(), nullptr};
    char out_path[] = "/tmp/orvalis-cli-out-XXXXXX";
    char err_path[] = "/tmp/orvalis-cli-err-XXXXXX";
    const int out = mkstemp(out_path);
    const int err = mkstemp(err_path);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    TByteCliResult result;
    pid_t child = 0;
    int wait_status = 0;
    if (out >= 0 && err >= 0 &&
        posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp) == 0 &&
        waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status)) {
        result.Status = WEXITSTATUS(wait_status);
        result.Out = FileText(out_path);
        result.Err = FileText(err_path);
    } else {
        ADD_FAILURE() << "orvalis-cli did not run to its end";
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out);
    ::close(err);
    std::remove(out_path);
    std::remove(err_path);
    return result;
}
