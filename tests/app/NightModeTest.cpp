#include "PictureFixture.h"

#include "support/Contrast.h"

#include "app/ImageView.h"

#include <OrvalisVersion.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace {

// Night mode turns the whole window red on black, readable, while the picture's overlays keep
// their colours; it is kept in the settings and comes back at the next start.
TEST_F(PictureTest, NightModeIsRedOnBlackAndKept) {
    TMainForm& f = OpenWindow(true);
    OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30, 200)));
    const QImage shown = Shown();
    QTest::keyClick(&f, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(f.NightModeAction->isChecked());
    EXPECT_TRUE(Shown() == shown) << "the overlays keep their colours";
    for (const QWidget* w :
         std::initializer_list<const QWidget*>{f.Label17, f.PreciseLabel, f.NotesLabel, f.Edit1}) {
        const QPalette p = w->palette();
        const bool field = qobject_cast<const QLineEdit*>(w) != nullptr;
        const QColor text = p.color(field ? QPalette::Text : QPalette::WindowText);
        const QColor back = p.color(field ? QPalette::Base : QPalette::Window);
        EXPECT_GT(text.red(), 4 * std::max(text.green(), text.blue())) << text.name().toStdString();
        EXPECT_LT(back.lightness(), 30) << back.name().toStdString();
        EXPECT_GE(Contrast(text, back), 4.5);
    }
    Close();
    EXPECT_TRUE(SettingsLines().contains("NightMode=1"))
        << SettingsLines().join('\n').toStdString();
    TMainForm& again = Open(LocalTime(2015, 3, 1, 9, 0));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
    EXPECT_TRUE(again.NightModeAction->isChecked());
    EXPECT_EQ(again.palette().color(QPalette::Window), QColor(Qt::black));
    QTest::keyClick(&again, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(again.palette().color(QPalette::Window), QColor(Qt::black));
}

// F1 opens "About Orvalis" without blocking: the version, what it computes, the README.
TEST_F(MainFormTest, AboutNamesVersionAndReadme) {
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_F1);
    auto* box = f.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), "About Orvalis");
    for (const QString& part :
         {QString(OrvalisVersion), QString("focal length"), QString("README")}) {
        EXPECT_TRUE(box->text().contains(part)) << part.toStdString();
    }
    box->close();
}

} // namespace
