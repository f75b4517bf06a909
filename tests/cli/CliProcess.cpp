#include "CliProcess.h"
#include "../support/QtTestApplication.h"

#include <QApplication>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int RunTimeoutMs = 60000;

[[maybe_unused]] const auto* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtTestApplication<QApplication>("cli_tests"));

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

TCliResult RunCli(const QStringList& arguments, const QString& locale) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Seoul"));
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
