#pragma once

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <ostream>
#include <string>
#include <vector>

// Failure messages show texts, not their code units.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// What one run of the built orvalis-cli gave.
struct TCliResult {
    int Status = -1;
    QString Out;
    QString Err;

    QStringList OutLines() const;
    // Every line of standard output read as one JSON object; a line that is not one fails the
    // calling test.
    std::vector<QJsonObject> JsonLines() const;
};

// Runs the built program with `arguments` in the machine's zone-independent environment:
// LC_ALL=`locale` (C unless told), TZ pinned to Asia/Seoul so that a run without --tz is still
// repeatable.
TCliResult RunCli(const QStringList& arguments, const QString& locale = QStringLiteral("C"));
// The same run without the variables named in `unset` (say, the display's).
TCliResult RunCliWithout(const QStringList& arguments, const QStringList& unset);

// The same run with arguments passed as the file system's bytes, not necessarily UTF-8 (a
// QProcess argument is always encoded as UTF-8). Standard error is kept as raw bytes too.
struct TByteCliResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};
TByteCliResult RunCliBytes(const std::vector<std::string>& arguments);
