#include "measure/ZoomGeometry.h"

#include "support/PictureTestSupport.h"
#include "measure/Overlays.h"
#include "measure/PictureMarks.h"

#include <gtest/gtest.h>

namespace {} // namespace

void PrintTo(const TPoint& point, std::ostream* os) {
    *os << "(" << point.X << ", " << point.Y << ")";
}

namespace {

// Picture pixel -> canvas pixel and back, at zooms below, at and above the actual pixels.
TEST(ZoomGeometry, PixelsMapToTheirCentresAndBack) {
    struct Case {
        double Zoom;
        TPoint Origin, Picture, View;
    };
    const Case cases[] = {
        {1, {0, 0}, {37, 5}, {37, 5}},           // the actual pixels: the identity
        {1, {30, 2}, {37, 5}, {7, 3}},           // scrolled
        {4, {0, 0}, {10, 3}, {42, 14}},          // 10 covers 40..43, its centre at 42
        {4, {40, 10}, {10, 3}, {2, 4}},          // a canvas from the zoomed picture's (40, 10)
        {0.25, {0, 0}, {10, 3}, {2, 0}},         // 10.5 / 4: within canvas pixel 2
        {0.1, {0, 0}, {6004, 3999}, {600, 399}}, // 3999.5 / 10
        {1.5, {0, 0}, {-1, 0}, {-1, 0}},         // an unset point stays off the canvas
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.Zoom << " pixel (" << c.Picture.X << ", "
                                        << c.Picture.Y << ")");
        EXPECT_EQ(ViewPixel({c.Zoom, c.Origin}, c.Picture), c.View);
        if (c.Zoom >= 1) { // each view pixel of a zoomed-in picture names one picture pixel
            const TPoint view = ViewPixel({c.Zoom, {0, 0}}, c.Picture);
            EXPECT_EQ(PicturePixel(QPointF(view.X, view.Y), c.Zoom), c.Picture);
        }
    }
    EXPECT_EQ(PicturePixel({-0.5, 3.9}, 1), (TPoint{-1, 3})); // left of the picture
    EXPECT_EQ(PicturePixel({39.9, 40}, 4), (TPoint{9, 10}));
    EXPECT_EQ(PicturePixel({5, 7}, 0.1), (TPoint{50, 70}));
}

TEST(ZoomGeometry, FitShowsTheWholePictureInTheBox) {
    struct Case {
        const char* Name;
        QSize Picture, Box;
        double Zoom;
        QSize Shown;
    };
    const Case cases[] = {
        {"24 MP in the box", {6000, 4000}, {641, 481}, 641.0 / 6000, {641, 427}},
        {"tall", {400, 2000}, {641, 481}, 481.0 / 2000, {96, 481}},
        {"small FITS enlarged", {100, 80}, {641, 481}, 481.0 / 80, {601, 481}},
        {"exactly the box", {641, 481}, {641, 481}, 1, {641, 481}},
        {"300 MP at the smallest", {20000, 15000}, {400, 300}, SmallestZoom, {625, 469}},
        {"one pixel at the largest", {1, 1}, {641, 481}, LargestZoom, {16, 16}},
        {"no picture", {0, 0}, {641, 481}, 1, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const double zoom = FitZoom(c.Picture, c.Box);
        EXPECT_DOUBLE_EQ(zoom, c.Zoom);
        EXPECT_EQ(ZoomedSize(c.Picture, zoom), c.Shown);
    }
}

TEST(ZoomGeometry, StepsClimbTheLadderAndStopAtItsEnds) {
    struct Case {
        double From;
        int Steps;
        double To;
    };
    const Case cases[] = {
        {1, 1, 1.5},
        {1, -1, 2.0 / 3},
        {1, 2, 2},
        {1, -2, 0.5},
        {641.0 / 6000, 1, 1.0 / 8},   // a fitted zoom: the next step up
        {641.0 / 6000, -1, 1.0 / 12}, // and down
        {0.5, 1, 2.0 / 3},
        {2.0 / 3, -1, 0.5}, // a step computed in doubles stands on it
        {16, 1, 16},
        {1.0 / 32, -1, 1.0 / 32},
        {100, -1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " by " << c.Steps);
        EXPECT_DOUBLE_EQ(SteppedZoom(c.From, c.Steps), c.To);
    }
}

// The picture point under the pointer stays under it through a zoom.
TEST(ZoomGeometry, ScrollKeepsThePointUnderThePointer) {
    const QPoint pointer(100, 50);
    const QPoint scroll(300, 200);
    for (const auto& [from, to] : {std::pair{1.0, 2.0}, {2.0, 1.0}, {1.0, 0.1}, {0.75, 3.0}}) {
        SCOPED_TRACE(testing::Message() << from << " -> " << to);
        const QPoint after = ScrollKeepingPoint(scroll, pointer, from, to);
        const QPointF before_point = QPointF(scroll + pointer) / from;
        const QPointF after_point = QPointF(after + pointer) / to;
        EXPECT_NEAR(after_point.x(), before_point.x(), 0.5 / to + 1e-9);
        EXPECT_NEAR(after_point.y(), before_point.y(), 0.5 / to + 1e-9);
    }
}

// At a zoom the overlays put the picture's points where the view shows them, but keep their
// own sizes and the rows' picture coordinates.
TEST(ZoomedOverlays, MarkersAtTheMappedPointsInCanvasSizes) {
    struct Case {
        double Zoom;
        TPoint Point1, Point2; // mapped below the rows, inside the canvas
    };
    for (const Case& c : {Case{0.25, {800, 600}, {400, 400}}, Case{3, {80, 70}, {40, 30}}}) {
        SCOPED_TRACE(c.Zoom);
        QImage markers = BlackPicture(300, 300);
        TCanvas canvas(markers);
        canvas.Mapping = {c.Zoom, {0, 0}};
        SetMarkerStyle(canvas);
        DrawPointMarker(canvas, c.Point1, QStringLiteral("P1"));
        const TPoint at = ViewPixel(canvas.Mapping, c.Point1);
        // The 21 x 21 square around the mapped point, at any zoom.
        EXPECT_EQ(markers.pixelColor(at.X - 10, at.Y), kLime);
        EXPECT_EQ(markers.pixelColor(at.X + 10, at.Y - 10), kLime);
        EXPECT_NE(markers.pixelColor(at.X + 11, at.Y), kLime);

        QImage rows = BlackPicture(300, 300);
        TCanvas rows_canvas(rows);
        rows_canvas.Mapping = canvas.Mapping;
        DrawScrolledInformation(rows_canvas, {c.Point1, c.Point2, {}, false, {0, 0}});
        QImage expected = BlackPicture(300, 300); // the same rows at the actual pixels
        TCanvas expected_canvas(expected);
        SetLineStyle(expected_canvas);
        DrawInformationBlock(expected_canvas, {0, 0}, c.Point1, c.Point2, nullptr);
        const QRect band(0, 0, 300, 40);
        EXPECT_TRUE(ChangedPixels(rows.copy(band), expected.copy(band)).empty());
        const TPoint start = ViewPixel(rows_canvas.Mapping, c.Point1);
        const TPoint end = ViewPixel(rows_canvas.Mapping, c.Point2);
        const TPoint middle{(start.X + end.X) / 2, (start.Y + end.Y) / 2};
        for (const TPoint along : {middle, end}) { // the line runs between the mapped points
            EXPECT_FALSE(PixelsOf(rows, kRed, QRect(along.X - 1, along.Y - 1, 3, 3)).empty());
        }
    }
}

// Smaller than its pixels, a picture's one-pixel marks would fade: they are drawn again at
// the canvas's own size where the view shows them.
TEST(ZoomedOverlays, PictureMarksAtTheMappedPlaces) {
    QImage picture = BlackPicture(200, 150);
    TCanvas canvas(picture);
    canvas.Mapping = {0.1, {0, 0}};
    TLimbFit limb;
    limb.CenterX = 1000;
    limb.CenterY = 700;
    limb.Diameter_px = 1200;
    limb.AxisRatio = 1;
    DrawPictureMarks(
        canvas, {TPoint{1000, 700},
                 std::array<TPoint, 4>{{{200, 50}, {1800, 50}, {1800, 1350}, {200, 1350}}}, limb});
    EXPECT_EQ(Union({Row(70, 96, 104), Column(100, 66, 74)}),
              PixelsOf(picture, kLime, QRect(95, 65, 11, 11))); // the cross, 4 px arms
    EXPECT_EQ(picture.pixelColor(100, 5), kLime);               // the box's top edge
    const QColor limb_pixel = picture.pixelColor(160, 70);      // 60 px right of the centre
    EXPECT_GT(limb_pixel.red(), 100);
    EXPECT_GT(limb_pixel.red(), limb_pixel.blue() + 60);
    EXPECT_EQ(picture.pixelColor(130, 70), QColor(0, 0, 0)); // inside the limb: untouched
}

} // namespace
