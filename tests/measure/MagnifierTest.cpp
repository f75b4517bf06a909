#include "measure/Magnifier.h"

#include "support/PictureTestSupport.h"

namespace {

TEST(Magnifier, PanelPlacesBesideTheShownScrollBars) {
    EXPECT_EQ(MagnifierLeft(false), 520);
    EXPECT_EQ(MagnifierLeft(true), 502);
    struct Case {
        int Top;
        bool HorizontalBar;
        int Dodged;
    };
    const Case cases[] = {{151, false, 501},
                          {151, true, 483},
                          {501, false, 151},
                          {483, true, 151},
                          {403, false, 151}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Top << (c.HorizontalBar ? " with bar" : ""));
        EXPECT_EQ(DodgedMagnifierTop(c.Top, c.HorizontalBar), c.Dodged);
    }
}

// A blue picture with the pointer's pixel white and its right-hand neighbour yellow.
QImage MarkedPicture(TPoint pointer) {
    QImage picture = BlackPicture(60, 40);
    picture.fill(Qt::blue);
    picture.setPixelColor(pointer.X, pointer.Y, Qt::white);
    picture.setPixelColor(pointer.X + 1, pointer.Y, Qt::yellow);
    return picture;
}

TEST(Magnifier, CentreBlockShowsThePointersPixelInsideTheRedFrame) {
    const TPoint pointer{30, 20};
    QImage view = BlankMagnifierBitmap();
    ASSERT_EQ(view.size(), QSize(131, 131));
    TCanvas canvas(view);
    DrawMagnifierView(canvas, MarkedPicture(pointer), pointer);
    // Source pixel 10 of 21 covers 130 * 10 / 21 = 61.9 .. 130 * 11 / 21 = 68.1: view 63..69.
    EXPECT_EQ(PixelsOf(view, Qt::white, QRect(58, 58, 15, 15)),
              Union({Row(63, 63, 69), Row(64, 63, 69), Row(65, 63, 69), Row(66, 63, 69),
                     Row(67, 63, 69), Row(68, 63, 69), Row(69, 63, 69)}));
    EXPECT_EQ(view.pixelColor(70, 66), QColor(Qt::yellow));
    EXPECT_EQ(view.pixelColor(62, 66), QColor(Qt::blue));
    EXPECT_EQ(PixelsOf(view, kRed),
              Union({Row(57, 57, 73), Row(73, 57, 73), Column(57, 57, 73), Column(73, 57, 73)}));
    EXPECT_EQ(PixelsOf(view, Qt::white, QRect(0, 0, 131, 131)).size(),
              49u + 4 * 130); // the centre block and the outer frame 0..130
    EXPECT_EQ(view.pixelColor(130, 40), QColor(Qt::white));
    EXPECT_EQ(view.pixelColor(1, 1), QColor(Qt::blue));
}

TEST(Magnifier, OutsideThePictureIsBlack) {
    QImage view = BlankMagnifierBitmap();
    TCanvas canvas(view);
    DrawMagnifierView(canvas, MarkedPicture({0, 0}), {0, 0});
    // Source column -10 .. -1 and row -10 .. -1 fall outside: view 1 .. 62.
    EXPECT_EQ(view.pixelColor(30, 30), QColor(Qt::black));
    EXPECT_EQ(view.pixelColor(100, 30), QColor(Qt::black));
    EXPECT_EQ(view.pixelColor(66, 66), QColor(Qt::white));
    EXPECT_EQ(view.pixelColor(100, 100), QColor(Qt::blue));
}

} // namespace
