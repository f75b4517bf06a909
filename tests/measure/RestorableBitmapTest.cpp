#include "measure/RestorableBitmap.h"

#include "measure/Overlays.h"
#include "support/PictureTestSupport.h"

#include <utility>

namespace {

// A picture with a different value in every pixel, so a pixel copied from the wrong place
// shows.
QImage Gradient(int width, int height) {
    QImage picture = BlackPicture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) / 256 % 256));
        }
    }
    return picture;
}

qint64 TotalPixels(const std::vector<QRect>& areas) {
    qint64 total = 0;
    for (const QRect& area : areas) {
        total += qint64(area.width()) * area.height();
    }
    return total;
}

// Everything the overlays draw: long thin and wide lines, rectangles, texts near the edges.
void DrawEveryOverlay(TRestorableBitmap& shown) {
    TCanvas canvas = shown.Canvas();
    TOverlayState state{{3, 590}, {797, 4}, {{400, 300}, {300.4f, 280.6f}, -12.5f}, true, {0, 0}};
    DrawAllOverlays(canvas, state);
    DrawDragLine(canvas, state, {799, 599});
    DrawBoxOutline(canvas, {{{100, 80}, {700, 120}, {690, 500}, {90, 470}}});
    DrawBothMarkers(canvas, {1, 1}, {798, 598});
}

TEST(RestorableBitmap, RestoresExactlyByCopyingOnlyWhatWasDrawn) {
    const QImage stored = Gradient(800, 600);
    TRestorableBitmap shown;
    shown.Assign(stored);
    EXPECT_TRUE(ChangedPixels(shown.Image(), stored).empty());
    DrawEveryOverlay(shown);
    const TPixelSet drawn = ChangedPixels(shown.Image(), stored);
    ASSERT_FALSE(drawn.empty());

    const std::vector<QRect> restored = shown.Restore(stored);
    EXPECT_TRUE(ChangedPixels(shown.Image(), stored).empty());
    for (const auto& [x, y] : drawn) {
        const bool covered = std::any_of(restored.begin(), restored.end(),
                                         [&](const QRect& r) { return r.contains(x, y); });
        EXPECT_TRUE(covered) << x << "," << y; // reported for the repaint
    }
    // Three long diagonals and an outline: a small part of the picture, not its bounds.
    EXPECT_LT(TotalPixels(restored), qint64(800) * 600 / 5);

    // Nothing drawn since: nothing to copy.
    EXPECT_TRUE(shown.Restore(stored).empty());
}

TEST(RestorableBitmap, AnyOtherSourceIsCopiedWhole) {
    const QImage first = Gradient(64, 48);
    TRestorableBitmap shown;
    shown.Assign(first);
    TCanvas canvas = shown.Canvas();
    DrawCentreCross(canvas, {20, 20});

    QImage changed = first; // the stored picture drawn on after the copy was taken
    TCanvas stored_canvas(changed);
    DrawCentreCross(stored_canvas, {40, 30});
    EXPECT_EQ(shown.Restore(changed), std::vector<QRect>{QRect(0, 0, 64, 48)});
    EXPECT_TRUE(ChangedPixels(shown.Image(), changed).empty());

    const QImage other_size = Gradient(30, 20);
    shown.Restore(other_size);
    EXPECT_EQ(shown.Image().size(), QSize(30, 20));
    EXPECT_TRUE(ChangedPixels(shown.Image(), other_size).empty());
}

// A picture only shown is not copied; the first drawing copies it, and the source, drawn
// on afterwards, leaves the shown picture alone.
TEST(RestorableBitmap, SharesTheSourceUntilDrawnOn) {
    QImage stored = Gradient(64, 48);
    const QImage original = stored.copy();
    TRestorableBitmap shown;
    shown.Assign(stored);
    EXPECT_EQ(shown.Image().constBits(), std::as_const(stored).constBits());
    EXPECT_TRUE(shown.Restore(stored).empty());
    EXPECT_EQ(shown.Image().constBits(), std::as_const(stored).constBits());

    TCanvas canvas = shown.Canvas();
    DrawCentreCross(canvas, {20, 20});
    EXPECT_NE(shown.Image().constBits(), std::as_const(stored).constBits());
    EXPECT_TRUE(ChangedPixels(stored, original).empty());

    shown.Restore(stored);
    TCanvas stored_canvas(stored);
    DrawCentreCross(stored_canvas, {40, 30});
    EXPECT_TRUE(ChangedPixels(shown.Image(), original).empty());
}

// A copy made beforehand (in a worker) is drawn on in place and restored from the source by
// areas; a copy that does not match the source is not taken.
TEST(RestorableBitmap, AssignedWithACopyMadeBeforehand) {
    const QImage stored = Gradient(64, 48);
    QImage copy = stored.copy();
    const uchar* copied = std::as_const(copy).constBits();
    TRestorableBitmap shown;
    shown.AssignCopy(stored, std::move(copy));
    TCanvas canvas = shown.Canvas();
    DrawCentreCross(canvas, {20, 20});
    EXPECT_EQ(shown.Image().constBits(), copied) << "drawing copied it again";
    EXPECT_EQ(TotalPixels(shown.Restore(stored)), 2 * 9); // the cross's two arms
    EXPECT_TRUE(ChangedPixels(shown.Image(), stored).empty());

    shown.AssignCopy(stored, Gradient(32, 48));
    EXPECT_EQ(shown.Image().constBits(), stored.constBits());
}

// Drawn over and over, more than the picture holds: the whole is restored.
TEST(RestorableBitmap, DrawingMoreThanThePictureRestoresTheWhole) {
    const QImage stored = Gradient(40, 30);
    TRestorableBitmap shown;
    shown.Assign(stored);
    for (int i = 0; i < 200; ++i) {
        TCanvas canvas = shown.Canvas();
        canvas.Pen = {kRed, 2};
        canvas.MoveTo(0, i % 30);
        canvas.LineTo(39, 29 - i % 30);
    }
    EXPECT_EQ(shown.Restore(stored), std::vector<QRect>{QRect(0, 0, 40, 30)});
    EXPECT_TRUE(ChangedPixels(shown.Image(), stored).empty());
}

} // namespace
