#include "app/ErrorReport.h"
#include "app/MainUnit.h"
#include "astro/NumberFormat.h"

#include <QApplication>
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
    SetDecimalSeparator(QLocale::system().decimalPoint().toStdString());
    TMainForm form;
    CentreOnScreen(form);
    form.show();
    return application.exec();
}
