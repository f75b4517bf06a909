#include "PictureFixture.h"

#include "app/ImageView.h"
#include "app/TargetComboBox.h"

#include <QLabel>
#include <QRegularExpression>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// Every line of `label` inside its rectangle, and no other visible control within a pixel.
void ExpectInItsRoom(const TMainForm& f, const QLabel* label) {
    const QFontMetrics metrics(label->font());
    const QStringList lines = label->text().split('\n');
    EXPECT_LE(lines.size() * metrics.height(), label->height()) << label->text().toStdString();
    for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
    }
    for (const QObject* child : f.children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        if (!other || !other->isVisible() || other == label) {
            continue;
        }
        EXPECT_FALSE(label->geometry().adjusted(-1, -1, 1, 1).intersects(other->geometry()))
            << label->text().toStdString() << " touches a control at " << other->x() << ","
            << other->y() << " " << other->width() << "x" << other->height();
    }
}

double Number(const QString& text, const QString& pattern) {
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    EXPECT_TRUE(match.hasMatch()) << text.toStdString();
    return match.captured(1).toDouble();
}

// The factor against the native focal length and the sampling show below the "FL = ..." line
// with the window's own numbers, in their room at any digits, and the native focal length
// is kept in the settings under a key of its own.
TEST_F(PictureTest, OpticsShowTheFactorAndSamplingInTheirRoom) {
    TMainForm& f = OpenWindow(true);
    OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30, 200)));
    EXPECT_FALSE(f.FactorLabel->isVisible());
    EXPECT_FALSE(SettingsLines().join('\n').contains("NativeFocalLength"));
    for (const double native : {2032.0, 40.0}) {
        SCOPED_TRACE(native);
        f.SetNativeFocalLength(native);
        const TResultInputs r = f.ResultInputs();
        const double focal = r.Precise ? r.Precise->FocalLength_mm : r.Specified->FocalLengthMm;
        const double ratio = r.Precise ? r.Precise->FocalRatio : double(r.Specified->FocalRatio);
        ASSERT_TRUE(f.FactorLabel->isVisible());
        EXPECT_NEAR(Number(f.FactorLabel->text(), "\u00d7 ([0-9.]+)"), focal / native, 0.006);
        EXPECT_NEAR(Number(f.NotesLabel->text(), "([0-9.]+)\u00d7 Nyquist"),
                    ratio / (2 * 3.75 / 0.55), 0.06);
        ExpectInItsRoom(f, f.FactorLabel);
        ExpectInItsRoom(f, f.NotesLabel);
    }
    Close();
    EXPECT_TRUE(SettingsLines().contains("NativeFocalLength=40"))
        << SettingsLines().join('\n').toStdString();
    EXPECT_EQ(Open(LocalTime(2015, 3, 1, 9, 0)).NativeFocalLength_mm, 40.0);
}

// An elongated disk measured as Saturn's globe: the notes say the box holds the rings and
// that the disk's shape does not fit, in the tooltip, counted below the line.
TEST_F(PictureTest, NotesNameWhatLooksWrong) {
    TMainForm& f = OpenWindow(true);
    cv::Mat rings(300, 400, CV_8UC3, cv::Scalar::all(0));
    cv::ellipse(rings, {200, 150}, {150, 45}, 0, 0, 360, cv::Scalar::all(200), cv::FILLED);
    cv::circle(rings, {200, 150}, 60, cv::Scalar::all(210), cv::FILLED);
    ChooseTarget(SaturnGlobeTarget);
    OpenPicture(WritePicture("saturn.png", rings));
    const QString notes = f.NotesLabel->toolTip();
    EXPECT_TRUE(notes.contains("does not fit Saturn(excludes rings)")) << notes.toStdString();
    EXPECT_TRUE(f.NotesLabel->text().contains(QRegularExpression("\u26a0 [1-9] notes?")))
        << f.NotesLabel->text().toStdString();
    ExpectInItsRoom(f, f.NotesLabel);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

} // namespace
