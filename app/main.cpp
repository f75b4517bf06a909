#include "app/ErrorReport.h"
#include "app/MainUnit.h"
#include "astro/NumberFormat.h"

#include <OrvalisInstall.h>

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QScreen>

namespace {

void CentreOnScreen(QWidget& window) {
    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - window.rect().center());
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    // Lets the desktop match the window to its menu entry; the icon is the installed theme's
    // (none when run from the build folder).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(OrvalisApplicationId));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(OrvalisApplicationId)));
    SetDecimalSeparator(QLocale::system().decimalPoint().toStdString());
    TMainForm form;
    CentreOnScreen(form);
    form.show();
    return application.exec();
}
