#include "measure/Overlays.h"

#include "astro/NumberFormat.h"
#include "support/PictureTestSupport.h"

namespace {

// The four rows start 0, 14, 27 and 42 pixels below the anchor; a row of 8-point text
// (11 pixels) stays within 13 pixels of its top.
QRect RowBand(TPoint anchor, int row) {
    const int offsets[] = {0, 14, 27, 42};
    return QRect(anchor.X, anchor.Y + offsets[row], 400, 13);
}

bool HasText(const QImage& picture, const QRect& area) {
    return !TextPixels(picture, area).empty();
}

TEST(Overlays, CentreCrossCoversFourPixelsOnEachSide) {
    QImage picture = BlackPicture(30, 30);
    TCanvas canvas(picture);
    DrawCentreCross(canvas, {10, 12});
    EXPECT_EQ(PixelsOf(picture, kLime), Union({Row(12, 6, 14), Column(10, 8, 16)}));

    QImage corner = BlackPicture(30, 30); // nothing found: the cross at (0, 0), clipped
    TCanvas corner_canvas(corner);
    DrawCentreCross(corner_canvas, {0, 0});
    EXPECT_EQ(PixelsOf(corner, kLime), Union({Row(0, 0, 4), Column(0, 0, 4)}));
}

TEST(Overlays, BoxOutlineIsClosed) {
    QImage picture = BlackPicture(30, 30);
    TCanvas canvas(picture);
    DrawBoxOutline(canvas, {{{5, 5}, {15, 5}, {15, 12}, {5, 12}}});
    EXPECT_EQ(PixelsOf(picture, kLime),
              Union({Row(5, 5, 15), Row(12, 5, 15), Column(5, 5, 12), Column(15, 5, 12)}));
}

TEST(Overlays, MarkerIsACrossASquareAndALabelAbove) {
    QImage picture = BlackPicture(80, 80);
    TCanvas canvas(picture);
    SetMarkerStyle(canvas);
    DrawPointMarker(canvas, {40, 50}, QStringLiteral("P2"));
    const TPixelSet shapes = Union({Row(50, 36, 44), Column(40, 46, 54), Row(40, 30, 50),
                                    Row(60, 30, 50), Column(30, 40, 60), Column(50, 40, 60)});
    EXPECT_EQ(PixelsOf(picture, kLime, QRect(0, 40, 80, 40)), shapes);
    // The label's cell starts at (32, 20), above the square.
    const TPixelSet label = TextPixels(picture, QRect(0, 0, 80, 40));
    ASSERT_FALSE(label.empty());
    for (const auto& [x, y] : label) {
        EXPECT_GE(x, 32);
        EXPECT_GE(y, 20);
    }
}

TEST(Overlays, InformationRowsTexts) {
    const TCvBox2D box{{100, 80}, {150.6f, 178.4f}, -12.34f};
    EXPECT_EQ(InformationRows({10, 20}, {13, 24}, &box),
              (std::vector<std::string>{" Distance: 5", " P1(10, 20)", " P2(13, 24)",
                                        " Bounds(W:151, H:178, A:-12.3°)"}));
    // Truncated length; no fourth row without a box.
    EXPECT_EQ(InformationRows({0, 0}, {2, 2}, nullptr),
              (std::vector<std::string>{" Distance: 2", " P1(0, 0)", " P2(2, 2)"}));
    SetDecimalSeparator(",");
    EXPECT_EQ(InformationRows({1, 1}, {1, 1}, &box).back(), " Bounds(W:151, H:178, A:-12,3°)");
    SetDecimalSeparator(".");
}

// Row tops 0, 14, 27 and 42 pixels below the anchor: the block equals its four texts
// written one by one at those places.
TEST(Overlays, InformationBlockRowsAtTheirOffsets) {
    const TCvBox2D box{{100, 80}, {150.6f, 178.4f}, -12.34f};
    const TPoint anchor{7, 9};
    QImage block = BlackPicture(260, 80);
    TCanvas block_canvas(block);
    SetLineStyle(block_canvas);
    DrawInformationBlock(block_canvas, anchor, {10, 20}, {13, 24}, &box);
    QImage rows = BlackPicture(260, 80);
    TCanvas rows_canvas(rows);
    SetLineStyle(rows_canvas);
    const std::vector<std::string> texts = InformationRows({10, 20}, {13, 24}, &box);
    const int tops[] = {0, 14, 27, 42};
    for (int i = 0; i < 4; ++i) {
        rows_canvas.TextOut(anchor.X, anchor.Y + tops[i], QString::fromStdString(texts[i]));
    }
    EXPECT_TRUE(ChangedPixels(block, rows).empty());
    EXPECT_FALSE(TextPixels(block, block.rect()).empty());
}

TEST(Overlays, FullDrawingHasLineRowsAndMarkers) {
    QImage picture = BlackPicture(300, 200);
    TCanvas canvas(picture);
    const TOverlayState state{{100, 120}, {220, 120}, {{160, 120}, {120, 100}, 0}, false, {5, 8}};
    DrawAllOverlays(canvas, state);
    // The red line (two pixels thick) from P1, stopping short of P2, under the markers.
    EXPECT_EQ(PixelsOf(picture, kRed, QRect(111, 119, 99, 2)),
              Union({Row(119, 111, 209), Row(120, 111, 209)}));
    EXPECT_EQ(picture.pixelColor(100, 120), kLime); // marker P1 drawn over the line
    EXPECT_EQ(picture.pixelColor(220, 120), kLime); // marker P2 at the end point
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(HasText(picture, RowBand(state.Anchor, row))); // all four, whatever ShowBox
    }
    EXPECT_FALSE(HasText(picture, QRect(0, 0, 300, 8)));
}

TEST(Overlays, DragLineShowsTheFourthRowOnlyWithTheBox) {
    for (const bool show_box : {false, true}) {
        SCOPED_TRACE(show_box);
        QImage picture = BlackPicture(300, 200);
        TCanvas canvas(picture);
        const TOverlayState state{{50, 150}, UnsetPoint, {{1, 1}, {30, 30}, 0}, show_box, {0, 0}};
        DrawDragLine(canvas, state, {250, 150});
        EXPECT_EQ(picture.pixelColor(50, 150), kRed);
        EXPECT_EQ(picture.pixelColor(249, 149), kRed);
        EXPECT_NE(picture.pixelColor(250, 150), kRed);
        EXPECT_TRUE(HasText(picture, RowBand(state.Anchor, 2)));
        EXPECT_EQ(HasText(picture, RowBand(state.Anchor, 3)), show_box);
        EXPECT_TRUE(PixelsOf(picture, kLime, QRect(0, 100, 300, 100)).empty()); // no markers
    }
}

// After a scroll the line and rows need every coordinate above 0; the markers only
// placed, distinct points.
TEST(Overlays, ScrollRedrawTestsStrictlyPositiveMarkersNonNegative) {
    struct Case {
        const char* Name;
        TPoint Point1, Point2;
        bool LineAndRows, Markers;
    };
    const Case cases[] = {
        {"BothInside", {60, 70}, {140, 90}, true, true},
        {"XAtZero", {0, 70}, {140, 90}, false, true},
        {"YAtZero", {60, 70}, {140, 0}, false, true},
        {"Unset", {60, 70}, UnsetPoint, false, false},
        {"Equal", {60, 70}, {60, 70}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage picture = BlackPicture(200, 160);
        TCanvas canvas(picture);
        const TOverlayState state{c.Point1, c.Point2, {}, true, {100, 110}};
        DrawScrolledInformation(canvas, state);
        EXPECT_EQ(HasText(picture, RowBand(state.Anchor, 0)), c.LineAndRows);
        EXPECT_EQ(HasText(picture, RowBand(state.Anchor, 3)), c.LineAndRows);
        const bool line = !PixelsOf(picture, kRed).empty();
        EXPECT_EQ(line, c.LineAndRows && c.Point1 != c.Point2);

        QImage markers = BlackPicture(200, 160);
        TCanvas marker_canvas(markers);
        DrawBothMarkers(marker_canvas, c.Point1, c.Point2);
        EXPECT_EQ(markers.pixelColor(c.Point1.X, c.Point1.Y) == kLime, c.Markers);
    }
}

} // namespace
