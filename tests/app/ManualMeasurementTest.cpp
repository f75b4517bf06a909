#include "PictureFixture.h"

#include "app/ImageView.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace {

// The magnifier's centre block (view pixels 63..69) shows the picture pixel under the
// pointer.
void ExpectMagnifiedPixel(const TMainForm& f, QPoint pointer) {
    const QImage& view = f.MagnifyImage->Picture();
    ASSERT_EQ(view.size(), QSize(131, 131));
    const QColor expected = f.PlanetImage.pixelColor(pointer);
    for (const QPoint& block : {QPoint(63, 63), QPoint(66, 66), QPoint(69, 69)}) {
        EXPECT_EQ(view.pixelColor(block), expected) << block.x() << "," << block.y();
    }
    EXPECT_EQ(view.pixelColor(57, 66), kRed);
}

bool HasMarkerSquare(const QImage& shown, QPoint at) {
    return shown.pixelColor(at.x() - 10, at.y() + 5) == kLime &&
           shown.pixelColor(at.x() + 10, at.y() - 5) == kLime;
}

// A drag across the disk with every mouse button: rubber band and magnifier while
// dragging, both markers and the focal length on release.
TEST_F(PictureTest, DragMeasuresWithAnyButton) {
    TMainForm& f = OpenWindow(false);
    OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30)));
    const QPoint from(50, 60);
    const QPoint to(110, 64);
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button);
        f.Label17->setText(QStringLiteral("before"));
        Press(from, button);
        EXPECT_TRUE(f.PointDrag);
        EXPECT_EQ(f.Point1, (TPoint{50, 60}));
        EXPECT_EQ(f.Point2, UnsetPoint);
        EXPECT_TRUE(ChangedPixels(Shown(), f.PlanetImage).empty());
        EXPECT_TRUE(f.MagnifyPanel->isVisible());
        EXPECT_EQ(f.MagnifyPanel->pos(), QPoint(520, 151)); // no scroll bar
        ExpectMagnifiedPixel(f, from);

        Move(to);
        EXPECT_EQ(Shown().pixelColor(80, 62), kRed); // the line crosses the disk
        EXPECT_EQ(Shown().pixelColor(80, 61), kRed); // two pixels thick
        EXPECT_TRUE(HasMarkerSquare(Shown(), from));
        EXPECT_FALSE(HasMarkerSquare(Shown(), to));
        EXPECT_FALSE(TextPixels(Shown(), QRect(0, 0, 200, 40)).empty()); // three rows
        ExpectMagnifiedPixel(f, to);
        EXPECT_EQ(f.Label17->text(), "before");

        Release(to, button);
        EXPECT_FALSE(f.PointDrag);
        EXPECT_FALSE(f.MagnifyPanel->isVisible());
        EXPECT_EQ(f.Point2, (TPoint{110, 64}));
        EXPECT_TRUE(HasMarkerSquare(Shown(), from));
        EXPECT_TRUE(HasMarkerSquare(Shown(), to));
        EXPECT_EQ(f.Label17->text(),
                  ExpectedFocalLength(f.Point1, f.Point2, f.ADArcSec, 3.75, 203));
    }
    // The magnifier never shows the line: its source is PlanetImage.
    EXPECT_TRUE(PixelsOf(f.MagnifyImage->Picture(), kRed, QRect(1, 1, 56, 56)).empty());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

TEST_F(PictureTest, ClickWithoutMovementGivesAZeroLength) {
    TMainForm& f = OpenWindow(false);
    OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30)));
    Press({50, 60});
    Move({110, 60});
    Release({110, 60});
    const QString measured = f.Label17->text();
    Press({70, 70});
    f.Image1MouseMove(f.Image1, {}, 70, 70); // a move within the pressed pixel draws nothing
    EXPECT_TRUE(ChangedPixels(Shown(), f.PlanetImage).empty());
    Move({90, 80});
    Move({70, 70}); // back on the pressed pixel: the line to (90, 80) stays
    EXPECT_FALSE(ChangedPixels(Shown(), f.PlanetImage).empty());
    Release({70, 70});
    EXPECT_EQ(f.Point1, (TPoint{70, 70}));
    EXPECT_EQ(f.Point2, (TPoint{70, 70}));
    EXPECT_TRUE(ChangedPixels(Shown(), f.PlanetImage).empty());
    EXPECT_EQ(f.Label17->text(), measured); // until the next recalculation
    f.Edit6->setText(QStringLiteral("200"));
    EXPECT_EQ(f.Label17->text(), "FL = 0mm (F/0.0)");
}

// After the first drag step only a release over the picture ends the drag. (A pointer
// cannot reach another place without a move, so every release elsewhere follows one.)
TEST_F(PictureTest, ReleaseOutsideThePictureLeavesTheDragGoing) {
    TMainForm& f = OpenWindow(false);
    OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30)));
    const QPoint outside = OutsideTheImage();
    Press({50, 60});
    Move({110, 60});
    const QImage dragged = Shown().copy();
    Move(outside);
    Release(outside);
    EXPECT_TRUE(f.PointDrag);
    EXPECT_EQ(f.Point2, UnsetPoint);
    EXPECT_TRUE(f.MagnifyPanel->isVisible());
    EXPECT_TRUE(ChangedPixels(Shown(), dragged).empty()); // nothing followed outside

    Move({60, 120}); // back over the picture, no button held: the line follows
    EXPECT_EQ(Shown().pixelColor(55, 90), kRed);
    EXPECT_FALSE(HasMarkerSquare(Shown(), {110, 60}));
    EXPECT_TRUE(f.PointDrag);

    // Held again: out and back, released over the picture.
    Press({20, 20});
    Move({30, 20});
    Move(outside);
    Move({150, 100});
    Release({150, 100});
    EXPECT_FALSE(f.PointDrag);
    EXPECT_FALSE(f.MagnifyPanel->isVisible());
    EXPECT_EQ(f.Point1, (TPoint{20, 20}));
    EXPECT_EQ(f.Point2, (TPoint{150, 100}));

    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// The magnifier jumps to the other corner when the pointer enters it, also while the
// button is held; its left edge follows the vertical scroll bar.
TEST_F(PictureTest, MagnifierDodgesThePointer) {
    TMainForm& f = OpenWindow(false);
    OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30)));
    Press({50, 60});
    Move({60, 60});
    ASSERT_EQ(f.MagnifyPanel->pos(), QPoint(520, 151));
    const QPoint over_magnifier = f.Image1->mapFrom(&f, QPoint(585, 215));
    Move(over_magnifier);
    EXPECT_EQ(f.MagnifyPanel->pos(), QPoint(520, 501));
    Move({60, 60});
    Release({60, 60});

    OpenPicture(WritePicture("large.png", DiskPicture(900, 700, {450, 350}, 100)));
    Press({50, 60});
    EXPECT_EQ(f.MagnifyPanel->pos(), QPoint(502, 151));
    ExpectMagnifiedPixel(f, {50, 60});
    f.MagnifyImageMouseEnter(f.MagnifyImage);
    EXPECT_EQ(f.MagnifyPanel->pos(), QPoint(502, 483));
    f.MagnifyImageMouseEnter(f.MagnifyImage);
    EXPECT_EQ(f.MagnifyPanel->pos(), QPoint(502, 151));
    Release({50, 60});
}

} // namespace
