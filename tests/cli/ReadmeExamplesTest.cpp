#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int ExampleTimeoutMs = 120000;
const char* const SampleFiles[] = {"jupiter.png", "saturn.fits", "jupiter.ser"};

// One fenced example of the README: what it runs and, for a console transcript, what it
// prints. `build/...` stands for the build folder, a console's files for the samples.
struct TExample {
    int Line = 0; // of the opening fence
    bool Transcript = false;
    QString Script;
    QStringList Printed;
};

// A command's standard output, then its standard error, then its status for the next "$?":
// a transcript that does not depend on how the two streams interleave.
QString Transcribed(const QString& command) {
    return QStringLiteral("{ %1\n} 2>.stderr; status=$?; cat .stderr; (exit $status)\n")
        .arg(command);
}

// "$ command" lines, with their "\" continuations, run in turn; every other line is printed.
TExample ConsoleExample(int line, const QStringList& lines) {
    TExample example{line, true, {}, {}};
    QString command;
    for (const QString& text : lines) {
        if (!command.isEmpty() || text.startsWith(QLatin1String("$ "))) {
            command += (command.isEmpty() ? text.mid(2) : text) + u'\n';
            if (!text.endsWith(u'\\')) {
                example.Script += Transcribed(command.chopped(1));
                command.clear();
            }
        } else {
            example.Printed << text;
        }
    }
    return example;
}

// Shell lines that run the built orvalis-cli; nothing printed is given for them.
TExample ShellExample(int line, const QStringList& lines) {
    TExample example{line, false, {}, {}};
    bool continued = false;
    for (const QString& text : lines) {
        if (continued || text.startsWith(QLatin1String("build/cli/orvalis-cli "))) {
            example.Script += text + u'\n';
            continued = text.endsWith(u'\\');
        }
    }
    return example;
}

std::vector<TExample> ReadmeExamples() {
    QFile readme(QStringLiteral(ORVALIS_README));
    EXPECT_TRUE(readme.open(QIODevice::ReadOnly)) << ORVALIS_README;
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(u'\n');
    std::vector<TExample> examples;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1String("```")) || lines[i].size() == 3) {
            continue;
        }
        const QString kind = lines[i].mid(3).trimmed();
        const int first = i + 1;
        int end = first;
        while (end < lines.size() && !lines[end].startsWith(QLatin1String("```"))) {
            ++end;
        }
        const QStringList body = lines.mid(first, end - first);
        i = end;
        if (!body.join(u'\n').contains(QLatin1String("orvalis-cli"))) {
            continue;
        }
        const bool transcript = kind == QLatin1String("console") ||
                                !body.filter(QRegularExpression(QStringLiteral("^\\$ "))).isEmpty();
        TExample example = transcript ? ConsoleExample(first, body) : ShellExample(first, body);
        if (!example.Script.isEmpty()) {
            examples.push_back(example);
        }
    }
    return examples;
}

// The example run by bash in a fresh folder holding the samples (and `build`, the build
// folder), the built orvalis-cli first on the PATH, in the C locale and Seoul's zone.
QString RunExample(const TExample& example, int& status) {
    QTemporaryDir folder;
    const QDir samples(QStringLiteral(ORVALIS_BUILD_DIR "/samples"));
    for (const char* sample : SampleFiles) {
        QFile::link(samples.filePath(QLatin1String(sample)),
                    folder.filePath(QLatin1String(sample)));
    }
    QFile::link(QStringLiteral(ORVALIS_BUILD_DIR), folder.filePath(QStringLiteral("build")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString programs = QFileInfo(QStringLiteral(ORVALIS_CLI_PATH)).absolutePath();
    environment.insert(QStringLiteral("PATH"), programs + u':' + environment.value("PATH"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Seoul"));
    QProcess bash;
    bash.setProcessEnvironment(environment);
    bash.setWorkingDirectory(folder.path());
    bash.setProcessChannelMode(QProcess::MergedChannels);
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), example.Script});
    if (!bash.waitForFinished(ExampleTimeoutMs)) {
        bash.kill();
        bash.waitForFinished();
    }
    status = bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1;
    return QString::fromUtf8(bash.readAll());
}

// Every example of the README that runs orvalis-cli runs as written, on the samples, and
// prints what the README shows.
TEST(ReadmeExamples, RunAsWrittenAndPrintWhatTheyShow) {
    const std::vector<TExample> examples = ReadmeExamples();
    ASSERT_GE(examples.size(), 4); // the quick start, the readout, the JSON lines, the video
    for (const TExample& example : examples) {
        SCOPED_TRACE("README.md line " + std::to_string(example.Line) + ":\n" +
                     example.Script.toStdString());
        int status = -1;
        const QString printed = RunExample(example, status);
        if (example.Transcript) {
            EXPECT_EQ(printed.toStdString(), (example.Printed.join(u'\n') + u'\n').toStdString());
        } else {
            EXPECT_EQ(status, 0) << printed.toStdString();
        }
    }
}

} // namespace
