#include "PictureFixture.h"

#include "app/ImageView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

TMainForm& PictureTest::OpenWindow(bool auto_calculation) {
    WriteSettings(auto_calculation ? "[Information]\nAutoCalc=1\n" : "[Information]\n");
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0)); // Jupiter, 44.6"
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.CheckBox1->isChecked(), auto_calculation);
    return f;
}

QString PictureTest::WritePicture(const QString& name, const cv::Mat& picture) const {
    const QString path = Folder.filePath(name);
    EXPECT_TRUE(cv::imwrite(QFile::encodeName(path).toStdString(), picture)) << path.toStdString();
    return path;
}

QString PictureTest::WriteBytes(const QString& name, const QByteArray& bytes) const {
    const QString path = Folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

void PictureTest::OpenPicture(const QString& path) {
    ChosenPicture = path;
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    Form->WaitForOpening();
    QCoreApplication::processEvents(); // the scroll box shows its bars, as the user sees it
}

const QImage& PictureTest::Shown() const {
    return Form->Image1->Picture();
}

namespace {

QPoint InWindow(const TMainForm& f, QPoint in_image) {
    return f.Image1->mapTo(&f, in_image);
}

} // namespace

void PictureTest::Press(QPoint at, Qt::MouseButton button) {
    QTest::mousePress(Form->windowHandle(), button, {}, InWindow(*Form, at));
}

void PictureTest::Move(QPoint at) {
    QTest::mouseMove(Form->windowHandle(), InWindow(*Form, at));
}

void PictureTest::Release(QPoint at, Qt::MouseButton button) {
    QTest::mouseRelease(Form->windowHandle(), button, {}, InWindow(*Form, at));
}

QPoint PictureTest::OutsideTheImage() const {
    const QLineEdit* readout = Form->Edit2;
    return Form->Image1->mapFrom(Form.get(), readout->geometry().center());
}

void DropFiles(TMainForm& f, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> addresses;
    for (const QString& path : paths) {
        addresses << QUrl::fromLocalFile(path);
    }
    data.setUrls(addresses);
    const QPointF at = f.Image1->mapTo(&f, QPoint(5, 5));
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.windowHandle(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.windowHandle(), &drop);
    EXPECT_TRUE(drop.isAccepted());
}

void ExpectFits(const QLabel& label) {
    EXPECT_LE(label.heightForWidth(label.width()), label.height())
        << "\"" << label.text().toStdString() << "\" does not fit";
}

TPictureState::TPictureState(const TMainForm& f)
    : Planet(f.PlanetImage.copy()), Shown(f.Image1->Picture().copy()), Box(f.RetBox2D),
      Corners(f.BoxPt), Label(f.Label17->text()), PreciseText(f.PreciseLabel->text()),
      PreciseShown(f.PreciseLabel->isVisible()) {}

void TPictureState::ExpectUnchanged(const TMainForm& f) const {
    EXPECT_TRUE(ChangedPixels(f.PlanetImage, Planet).empty());
    EXPECT_TRUE(ChangedPixels(f.Image1->Picture(), Shown).empty());
    EXPECT_EQ(f.RetBox2D.center.x, Box.center.x);
    EXPECT_EQ(f.RetBox2D.size.width, Box.size.width);
    EXPECT_EQ(f.BoxPt, Corners);
    EXPECT_EQ(f.Label17->text(), Label);
    EXPECT_EQ(f.PreciseLabel->text(), PreciseText);
    EXPECT_EQ(f.PreciseLabel->isVisible(), PreciseShown);
}

cv::Mat DiskPicture(int width, int height, QPoint centre, int radius, int grey) {
    cv::Mat picture = cv::Mat::zeros(height, width, CV_8UC3);
    cv::circle(picture, {centre.x(), centre.y()}, radius, cv::Scalar::all(grey), cv::FILLED);
    return picture;
}

QString ExpectedFocalLength(TPoint a, TPoint b, double ad_arcsec, double pixel_size_um,
                            int aperture_mm) {
    const int length =
        static_cast<int>(std::sqrt(double((b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y))));
    const double focal_length = 206265.0 * length * pixel_size_um / 1000 / ad_arcsec;
    const int rounded = static_cast<int>(std::nearbyint(focal_length));
    return QString::asprintf("FL = %dmm (F/%.1f)", rounded, double(rounded) / aperture_mm);
}
