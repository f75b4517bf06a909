#include "app/ErrorReport.h"
#include "app/MainUnit.h"
#include "app/ScreenFit.h"
#include "app/WindowCommandLine.h"
#include "astro/NumberFormat.h"
#include "imaging/PictureMemory.h"
#include "workflow/FileNameBytes.h"

#include <OrvalisInstall.h>

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Set by the package check: the window ends, saving its settings, once the picture of its
// command line has opened.
constexpr char QuitAfterOpeningVariable[] = "ORVALIS_QUIT_AFTER_OPENING";

// --help and --version print and end before Qt looks for a display.
std::optional<int> AnswerWithoutWindow(int argc, char** argv) {
    const TWindowCommand command = WindowCommand(std::vector<std::string>(argv + 1, argv + argc));
    if (command == TWindowCommand::Window) {
        return std::nullopt;
    }
    const QString text = command == TWindowCommand::Help ? WindowUsageText() : WindowVersionText();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = AnswerWithoutWindow(argc, argv)) {
        return *status;
    }
    KeepPicturesInPictureMemory(); // before any thread makes a picture
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    // Lets the desktop match the window to its menu entry; the icon is the installed theme's
    // (none when run from the build folder).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(OrvalisApplicationId));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(OrvalisApplicationId)));
    SetDecimalSeparator(QLocale::system().decimalPoint().toStdString());
    TMainForm form;
    const QRect available = form.screen()->availableGeometry();
    const std::unique_ptr<TScreenFitHost> host = FitToScreen(form, available);
    QWidget& window = host ? static_cast<QWidget&>(*host) : form;
    PlaceOnScreen(window, available);
    form.show();
    window.show();
    // `orvalis FILE`: the picture opens once the window is up, as if chosen in the dialog.
    // Qt has taken its own options out of argv; the name stays the file system's bytes.
    if (const std::optional<std::string> picture =
            PictureArgument(std::vector<std::string>(argv + 1, argv + argc))) {
        QTimer::singleShot(
            0, &form, [&form, path = FileNameFromBytes(*picture)] { form.OpenPictureFile(path); });
        if (qEnvironmentVariableIsSet(QuitAfterOpeningVariable)) {
            QObject::connect(&form, &TMainForm::OpeningSettled, &application, &QApplication::quit,
                             Qt::QueuedConnection);
        }
    }
    return application.exec();
}
