#include "BenchWindow.h"

#include "app/ImageView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>

namespace {

const TDateTimeFields kExposure{2015, 3, 1, 9, 0, 0, 0}; // Jupiter 44.6" in Seoul
const QByteArray kSettings = "[Information]\nAutoCalc=1\nTagetIndex=4\n";

void SendMouse(TImageView* view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               int x, int y) {
    const QPointF local(x + 0.5, y + 0.5); // the pixel's centre
    QMouseEvent event(type, local, view->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

} // namespace

TBenchWindow::TBenchWindow() {
    const QString settings = QDir(FFolder.path()).filePath(QStringLiteral("orvalis.ini"));
    QFile file(settings);
    if (file.open(QIODevice::WriteOnly))
        file.write(kSettings);
    file.close();
    TMainFormEnvironment environment;
    environment.Now = [] { return EncodeDateTime(kExposure); };
    environment.ReportError = [this](const QString& message) { FErrors << message; };
    environment.OpenUrl = [](const QUrl&) {};
    environment.SettingsPath = settings;
    environment.ChoosePicture = [this](QFileDialog&) { return FChosen; };
    FForm = std::make_unique<TMainForm>(environment);
    FForm->show();
    Repaint();
    if (!FForm->CheckBox1->isChecked())
        FErrors << QStringLiteral("the settings did not tick \"Auto calculation\"");
}

TBenchWindow::~TBenchWindow() = default;

void TBenchWindow::Load(const std::string& path) {
    FForm->LoadGraphicImage(path);
}

void TBenchWindow::OpenAndShow(const QString& path) {
    FChosen = path;
    FForm->Button1->click(); // through the button's wiring, as a click runs it
    FForm->WaitForOpening();
    Repaint();
}

void TBenchWindow::Repaint() {
    QCoreApplication::processEvents();
}

void TBenchWindow::Press(int x, int y) {
    SendMouse(FForm->Image1, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x, y);
}

void TBenchWindow::Move(int x, int y) {
    SendMouse(FForm->Image1, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, x, y);
}

void TBenchWindow::Release(int x, int y) {
    SendMouse(FForm->Image1, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y);
}
