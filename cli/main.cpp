#include "cli/CliRun.h"
#include "cli/CommandLine.h"
#include "imaging/PictureMemory.h"

#include "workflow/FileNameBytes.h"

#include <OrvalisVersion.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <opencv2/core/utils/logger.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace {

// File names are taken as the file system's bytes, whatever the locale says of them.
QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << FileNameFromBytes(argv[i]);
    }
    return arguments;
}

// The synopsis of the usage text: its lines up to the first blank one.
QString Synopsis() {
    const QString usage = UsageText();
    return usage.left(usage.indexOf(QLatin1String("\n\n")) + 1);
}

// Drawing the overlays' text needs fonts, so a QGuiApplication, and the plot's chart is made
// of widgets, so a QApplication, both on the platform that needs no display; everything else
// runs on the core alone.
std::unique_ptr<QCoreApplication> Application(const TCliRequest& request, int& argc, char** argv) {
    if (request.AnnotateFolder.isEmpty() && request.PlotPath.isEmpty()) {
        return std::make_unique<QCoreApplication>(argc, argv);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (request.PlotPath.isEmpty()) {
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QApplication>(argc, argv);
}

// Results that never reached standard output (a full disk, a closed output) are no success.
int WithOutputWritten(int status) {
    std::cout.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout.good()) {
        std::cerr << "orvalis-cli: unable to write to standard output\n";
        return status == ExitSuccess ? ExitFailure : status;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    KeepPicturesInPictureMemory(); // before any thread makes a picture
    TCliRequest request;
    try {
        request = ParseCommandLine(Arguments(argc, argv));
    } catch (const TUsageError& failure) {
        std::cerr << "orvalis-cli: " << failure.what() << "\n" << Synopsis().toStdString();
        return ExitUsage;
    }
    if (request.Command == TCliCommand::Help) {
        std::cout << UsageText().toStdString();
        return WithOutputWritten(ExitSuccess);
    }
    if (request.Command == TCliCommand::Version) {
        std::cout << "orvalis-cli " << OrvalisVersion << '\n';
        return WithOutputWritten(ExitSuccess);
    }
    // The program names each failing file itself; the decoder's own warnings would only repeat it.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    const std::unique_ptr<QCoreApplication> application = Application(request, argc, argv);
    TCliEnvironment environment;
    environment.ErrorsToTerminal = isatty(fileno(stderr)) != 0;
    return WithOutputWritten(RunRequest(request, std::cout, std::cerr, environment));
}
