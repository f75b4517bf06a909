#include "PictureFixture.h"

#include "app/ImageView.h"
#include "app/PictureZoom.h"
#include "measure/ZoomGeometry.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// A picture larger than the box at its actual pixels: a grey disk far from the corner, on black.
cv::Mat LargeDisk() {
    return DiskPicture(2400, 1600, {1500, 900}, 500, 200);
}

class PictureZoom : public PictureTest {
protected:
    TMainForm& OpenLarge(bool auto_calculation) {
        TMainForm& f = OpenWindow(auto_calculation);
        OpenPicture(WritePicture("large.png", LargeDisk()));
        return f;
    }
    // What the box shows of the view, as the screen does.
    QImage OnScreen() const { return Form->Image1->grab().toImage(); }
    double Zoom() const { return Form->Image1->Zoom(); }
    QSize Box() const { return Form->ScrollBox1->maximumViewportSize(); }
    void Key(int key) {
        QTest::keyClick(Form.get(), Qt::Key(key), Qt::ControlModifier);
        QCoreApplication::processEvents(); // the box shows or hides its bars, as the user sees
    }
    // The box's visible part as the screen shows it.
    QImage VisiblePart() const {
        const QWidget* box = Form->ScrollBox1->viewport();
        return OnScreen().copy(QRect(Form->Image1->mapFrom(box, QPoint(0, 0)), box->size()));
    }
    void ScrollTo(QPoint scroll) {
        Form->ScrollBox1->horizontalScrollBar()->setValue(scroll.x());
        Form->ScrollBox1->verticalScrollBar()->setValue(scroll.y());
    }
    void Wheel(QPoint in_box, int notches) {
        QWidget* box = Form->ScrollBox1->viewport();
        QWheelEvent wheel(in_box, box->mapToGlobal(in_box), {}, {0, 120 * notches}, Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
    }
};

// The keys of picture viewers, one after another, and the picture menu's same entries.
TEST_F(PictureZoom, KeysAndMenuZoomInSteps) {
    TMainForm& f = OpenLarge(false);
    EXPECT_DOUBLE_EQ(Zoom(), ActualPixelsZoom) << "a picture opens at its actual pixels";
    EXPECT_EQ(f.Image1->size(), QSize(2400, 1600));
    EXPECT_TRUE(f.OpeningNoteLabel->text().contains("Ctrl+0")) << "the note says how to fit it";
    const double fit = FitZoom({2400, 1600}, Box());
    struct Step {
        int Key;
        double Zoom;
    };
    const Step steps[] = {{Qt::Key_0, fit},         {Qt::Key_Plus, 1.0 / 3}, {Qt::Key_Equal, 0.5},
                          {Qt::Key_Minus, 1.0 / 3}, {Qt::Key_1, 1},          {Qt::Key_Plus, 1.5},
                          {Qt::Key_0, fit}};
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.Key).toString().toStdString());
        Key(step.Key);
        EXPECT_DOUBLE_EQ(Zoom(), step.Zoom);
        EXPECT_EQ(f.Image1->size(), ZoomedSize({2400, 1600}, step.Zoom));
    }
    EXPECT_LE(f.Image1->width(), Box().width()); // fitted: the whole picture, no scroll bar
    EXPECT_LE(f.Image1->height(), Box().height());
    EXPECT_FALSE(HasHorzScrollBar(f.ScrollBox1));
    EXPECT_FALSE(HasVertScrollBar(f.ScrollBox1));
    const QList<QAction*> menu = f.PictureMenu->actions();
    for (QAction* entry : {f.PictureZoom->ActualAction, f.PictureZoom->InAction,
                           f.PictureZoom->OutAction, f.PictureZoom->FitAction}) {
        EXPECT_TRUE(menu.contains(entry)) << entry->text().toStdString();
    }
    f.PictureZoom->ActualAction->trigger();
    EXPECT_DOUBLE_EQ(Zoom(), 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// Ctrl+wheel zooms about the pointer: the picture pixel under it stays under it.
TEST_F(PictureZoom, WheelKeepsThePixelUnderThePointer) {
    TMainForm& f = OpenLarge(false);
    ScrollTo({600, 400});
    const QPoint pointer(300, 200); // in the box
    const auto pixel_under = [&] {
        return PicturePixel(f.Image1->mapFrom(f.ScrollBox1->viewport(), pointer), Zoom());
    };
    const TPoint before = pixel_under();
    Wheel(pointer, 1);
    EXPECT_DOUBLE_EQ(Zoom(), 1.5);
    EXPECT_NEAR(pixel_under().X, before.X, 1);
    EXPECT_NEAR(pixel_under().Y, before.Y, 1);
    Wheel(pointer, -3);
    EXPECT_DOUBLE_EQ(Zoom(), 0.5);
    EXPECT_NEAR(pixel_under().X, before.X, 2);
    EXPECT_NEAR(pixel_under().Y, before.Y, 2);
    f.ScrollBox1->verticalScrollBar()->setValue(0);
    QWheelEvent plain(pointer, f.ScrollBox1->viewport()->mapToGlobal(pointer), {}, {0, -120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.ScrollBox1->viewport(), &plain);
    EXPECT_DOUBLE_EQ(Zoom(), 0.5) << "the wheel alone scrolls";
    EXPECT_GT(f.ScrollBox1->verticalScrollBar()->value(), 0);
}

// Fitted, a drag measures in picture pixels, the magnifier shows picture pixels, and the
// overlays keep their screen sizes: the text block is the same as at the actual pixels.
TEST_F(PictureZoom, MeasuringByHandAtAZoom) {
    TMainForm& f = OpenLarge(false);
    Key(Qt::Key_0);
    const double zoom = Zoom();
    const QPoint from(100, 150), to(500, 170); // view pixels
    Press(from);
    Move(to);
    const TPoint p1 = PicturePixel(from, zoom), p2 = PicturePixel(to, zoom);
    EXPECT_EQ(f.Point1, p1);
    EXPECT_TRUE(f.MagnifyPanel->isVisible());
    // The magnifier's centre block is the picture pixel under the pointer.
    EXPECT_EQ(f.MagnifyImage->Picture().pixelColor(66, 66), f.PlanetImage.pixelColor(p2.X, p2.Y));
    const QPoint middle = (from + to) / 2;
    EXPECT_FALSE(PixelsOf(OnScreen(), kRed, QRect(middle - QPoint(1, 1), QSize(3, 3))).empty())
        << "the line on the reduced picture";
    Release(to);
    EXPECT_EQ(f.Point2, p2);
    EXPECT_EQ(f.Label17->text(), ExpectedFocalLength(p1, p2, f.ADArcSec, 3.75, 203));
    const QImage shown = OnScreen();
    const auto marker_square = [&](QPoint at) {
        return shown.pixelColor(at.x() - 10, at.y() + 5) == kLime &&
               shown.pixelColor(at.x() + 10, at.y() - 5) == kLime;
    };
    const TPoint v1 = ViewPixel({zoom, {0, 0}}, p1), v2 = ViewPixel({zoom, {0, 0}}, p2);
    EXPECT_TRUE(marker_square({v1.X, v1.Y}));
    EXPECT_TRUE(marker_square({v2.X, v2.Y}));
    EXPECT_TRUE(ChangedPixels(f.Image1->Picture(), f.PlanetImage).empty())
        << "the picture itself is not drawn on";

    const QImage fitted_rows = shown.copy(0, 0, 300, 45);
    Key(Qt::Key_1);
    ScrollTo({0, 0});
    const QImage actual_rows = VisiblePart().copy(0, 0, 300, 45);
    EXPECT_FALSE(TextPixels(fitted_rows, fitted_rows.rect()).empty());
    EXPECT_TRUE(ChangedPixels(fitted_rows, actual_rows).empty()) << "the same readable rows";
    EXPECT_EQ(f.Point2, p2) << "the measurement stays through a zoom";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// Zoomed, Escape gives back the measurement shown before the drag, and the saved picture
// carries the marks at the picture's own pixels.
TEST_F(PictureZoom, UndoAndSaveAtAZoom) {
    TMainForm& f = OpenLarge(false);
    Key(Qt::Key_0);
    const double zoom = Zoom();
    Press({100, 150});
    Move({500, 170});
    Release({500, 170});
    const TPoint p1 = f.Point1, p2 = f.Point2;
    Press({200, 300});
    Move({400, 320});
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(f.Point1, p1);
    EXPECT_EQ(f.Point2, p2);
    const QImage shown = OnScreen();
    for (const TPoint p : {p1, p2}) { // both squares back, the cancelled line gone
        const TPoint v = ViewPixel({zoom, {0, 0}}, p);
        EXPECT_EQ(shown.pixelColor(v.X - 10, v.Y + 5), kLime);
    }
    EXPECT_TRUE(PixelsOf(shown, kRed, QRect(300, 305, 3, 10)).empty());

    const QString saved = Folder.filePath("saved.png");
    f.SaveAnnotatedPictureAs(saved);
    const QImage written(saved);
    ASSERT_GE(written.height(), 1600);
    EXPECT_EQ(written.width(), 2400);
    EXPECT_EQ(written.pixelColor(p1.X - 10, p1.Y + 5), kLime) << "P1's square, picture pixels";
    EXPECT_EQ(written.pixelColor(p1.X + 10, p1.Y - 5), kLime);
    EXPECT_FALSE(TextPixels(written, QRect(0, 0, 300, 45)).empty()) << "the text block";
    EXPECT_LT(zoom, 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// Reduced to a tenth, the opening's one-pixel box outline would fade: it is drawn again.
TEST_F(PictureZoom, OpeningMarksShowOnAReducedPicture) {
    TMainForm& f = OpenWindow(true);
    OpenPicture(WritePicture("wide.png", DiskPicture(6000, 1000, {3000, 500}, 300, 200)));
    Key(Qt::Key_0);
    ASSERT_LT(Zoom(), 0.15);
    const QImage shown = OnScreen();
    const TPoint corner = ViewPixel({Zoom(), {0, 0}}, f.BoxPt[0]);
    int lime = 0;
    for (int dx = -3; dx <= 3; ++dx) {
        for (int dy = -3; dy <= 3; ++dy) {
            lime += shown.pixelColor(corner.X + dx, corner.Y + dy) == kLime;
        }
    }
    EXPECT_GE(lime, 4) << "the box's corner at (" << corner.X << ", " << corner.Y << ")";
}

// The zoom is the specified actual pixels until chosen; a choice is kept and opens the next
// picture the same way.
TEST_F(PictureZoom, AChosenZoomIsKeptInTheSettings) {
    OpenLarge(false);
    Close();
    EXPECT_FALSE(SettingsLines().join('\n').contains("PictureZoom"));
    OpenLarge(false);
    Key(Qt::Key_0);
    Close();
    EXPECT_TRUE(SettingsLines().contains("PictureZoom=fit"))
        << SettingsLines().join('\n').toStdString();
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    OpenPicture(WritePicture("large.png", LargeDisk()));
    EXPECT_DOUBLE_EQ(Zoom(), FitZoom({2400, 1600}, Box()));
    EXPECT_FALSE(f.OpeningNoteLabel->isVisible()) << "nothing to say of a fitted picture";
    Key(Qt::Key_Plus);
    const double stepped = Zoom();
    EXPECT_DOUBLE_EQ(stepped, SteppedZoom(FitZoom({2400, 1600}, Box()), 1));
    Close();
    EXPECT_TRUE(SettingsLines().contains("PictureZoom=" + ZoomSettingText({false, stepped})))
        << SettingsLines().join('\n').toStdString();
}

TEST(ZoomSetting, TextsBothWays) {
    EXPECT_EQ(ZoomSettingText({true, 1}), "fit");
    EXPECT_EQ(ZoomSettingText({false, 1.5}), "1.5");
    EXPECT_EQ(ZoomChoiceFromSetting("fit"), (TZoomChoice{true, 1}));
    EXPECT_EQ(ZoomChoiceFromSetting("0.25"), (TZoomChoice{false, 0.25}));
    for (const char* refused : {"", "big", "0", "-2", "100", "nan"}) {
        EXPECT_EQ(ZoomChoiceFromSetting(refused), std::nullopt) << refused;
    }
}

} // namespace
