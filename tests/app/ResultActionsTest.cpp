#include "PictureFixture.h"

#include "app/ImageView.h"
#include "app/TargetComboBox.h"
#include "astro/OrvalisError.h"
#include "measure/CaptionBlock.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>

namespace {

constexpr int CaptionLineCount = 3;

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a measurement shows, to compare it exactly before and after an undo.
struct TShownMeasurement {
    TPoint Point1, Point2;
    QString FocalLength;
    QImage Shown;

    explicit TShownMeasurement(const TMainForm& f)
        : Point1(f.Point1), Point2(f.Point2), FocalLength(f.Label17->text()),
          Shown(f.Image1->Picture()) {}
    void Expect(const TMainForm& f) const {
        EXPECT_EQ(f.Point1, Point1);
        EXPECT_EQ(f.Point2, Point2);
        EXPECT_EQ(f.Label17->text(), FocalLength);
        EXPECT_TRUE(ChangedPixels(f.Image1->Picture(), Shown).empty())
            << ChangedPixels(f.Image1->Picture(), Shown).size() << " shown pixels differ";
    }
};

class ResultActions : public PictureTest {
protected:
    TMainForm& OpenDisk(bool auto_calculation) {
        TMainForm& f = OpenWindow(auto_calculation);
        Picture = WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30, 200));
        OpenPicture(Picture);
        return f;
    }
    void Drag(QPoint from, QPoint to) {
        Press(from);
        Move(to);
        Release(to);
    }
    QString Picture;
};

// Ctrl+C copies the result line where no text is selected, and a field's selection where one
// is; the picture's menu copies it too.
TEST_F(ResultActions, CopyResultPutsTheLineOnTheClipboard) {
    TMainForm& f = OpenDisk(true);
    QGuiApplication::clipboard()->clear();
    f.Edit1->setFocus();
    f.Edit1->deselect();
    QTest::keyClick(f.Edit1, Qt::Key_C, Qt::ControlModifier);
    const QString line = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(
        line.startsWith(Picture + "; Jupiter; 2015-03-01 00:00 UT; " + f.Label17->text() + "; "))
        << line.toStdString();
    EXPECT_TRUE(line.contains("pixel 3.75 \u00b5m, aperture 203 mm, 44.6\"")) << line.toStdString();

    f.Edit1->selectAll();
    QTest::keyClick(f.Edit1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), f.Edit1->text());

    // Where the focus is after choosing a target or a date, with or without the text chosen
    // selected, as the list and the fields leave it.
    for (QWidget* field : {static_cast<QWidget*>(f.ComboBox1), static_cast<QWidget*>(f.SpinEdit1),
                           static_cast<QWidget*>(f.SpinEdit5)}) {
        SCOPED_TRACE(field->toolTip().toStdString() + field->metaObject()->className());
        field->setFocus();
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), line.toStdString());
    }
    ChooseTarget(4); // Jupiter again, from the keyboard
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(f.ComboBox1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), line.toStdString());
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(f.PictureMenu->actions().contains(f.CopyResultAction));
    f.CopyResultAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// The saved picture is the shown one above its caption; an existing file the user chose is
// replaced, while the opened picture and a symlink are never written over.
TEST_F(ResultActions, SaveAnnotatedPictureWritesTheShownPictureWithItsCaption) {
    TMainForm& f = OpenDisk(true);
    const QString saved = WriteBytes("saved.png", "an earlier file");
    f.SaveAnnotatedPictureAs(saved);
    const QImage written(saved);
    ASSERT_EQ(written.height(), Shown().height() + CaptionHeight(CaptionLineCount));
    EXPECT_TRUE(written.copy(Shown().rect()) == Shown().convertToFormat(written.format()));
    int white = 0;
    for (int y = Shown().height(); y < written.height(); ++y) {
        for (int x = 0; x < written.width(); ++x) {
            white += written.pixelColor(x, y) == Qt::white;
        }
    }
    EXPECT_GT(white, 100) << "the caption's text";

    const QByteArray picture = Bytes(Picture);
    const QString link = Folder.filePath("link.png");
    ASSERT_TRUE(QFile::link(Picture, link));
    for (const QString& refused : {Picture, link}) {
        SCOPED_TRACE(refused.toStdString());
        EXPECT_THROW(f.SaveAnnotatedPictureAs(refused), OrvalisError);
        EXPECT_EQ(Bytes(Picture), picture);
    }
    EXPECT_EQ(QFile::symLinkTarget(link), Picture);
}

// Escape during a drag gives back the points, the "FL = ..." line and the picture from
// before it; "Back to automatic" (Ctrl+Z) those of the opening after a measurement by hand.
TEST_F(ResultActions, EscapeAndBackToAutomaticRestoreTheExactMeasurement) {
    TMainForm& f = OpenDisk(true);
    const TShownMeasurement automatic(f);
    ASSERT_NE(f.Point1, UnsetPoint);

    Press({20, 20});
    Move({150, 120});
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.PointDrag);
    EXPECT_FALSE(f.MagnifyPanel->isVisible());
    automatic.Expect(f);
    Release({150, 120}); // the release of the cancelled drag measures nothing
    automatic.Expect(f);

    Drag({20, 20}, {150, 120});
    const TShownMeasurement manual(f);
    ASSERT_NE(manual.FocalLength, automatic.FocalLength);
    Press({60, 30});
    Move({100, 90});
    QTest::keyClick(&f, Qt::Key_Escape);
    manual.Expect(f);

    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    automatic.Expect(f);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// A right click without movement opens the picture's menu and leaves the measurement as it
// was; "Back to automatic" is offered only after an opening with "Auto calculation".
TEST_F(ResultActions, RightClickOpensTheMenuWithoutMeasuring) {
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        TMainForm& f = OpenDisk(automatic);
        Drag({20, 20}, {150, 120});
        const TShownMeasurement before(f);
        Press({70, 70}, Qt::RightButton);
        Release({70, 70}, Qt::RightButton);
        EXPECT_EQ(QApplication::activePopupWidget(), f.PictureMenu);
        EXPECT_TRUE(f.CopyResultAction->isEnabled());
        EXPECT_EQ(f.BackToAutomaticAction->isEnabled(), automatic);
        before.Expect(f);
        f.PictureMenu->close();
        Close();
    }
}

} // namespace
