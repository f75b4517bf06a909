#include "measure/Canvas.h"

#include "support/PictureTestSupport.h"

#include <cmath>
#include <vector>

namespace {

struct LineCase {
    const char* Name;
    TPoint From, To;
    int Width;
    TPixelSet Expected; // by hand: the start covered, the end left out
};

const LineCase ExactLines[] = {
    {"Rightwards", {2, 3}, {7, 3}, 1, Row(3, 2, 6)},
    {"Leftwards", {7, 3}, {2, 3}, 1, Row(3, 3, 7)},
    {"Downwards", {4, 1}, {4, 6}, 1, Column(4, 1, 5)},
    {"Upwards", {4, 6}, {4, 1}, 1, Column(4, 2, 6)},
    {"Diagonal", {1, 1}, {5, 5}, 1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    {"AntiDiagonal", {5, 1}, {1, 5}, 1, {{5, 1}, {4, 2}, {3, 3}, {2, 4}}},
    {"ZeroLength", {3, 3}, {3, 3}, 1, {}},
    // Width 2: the run and its neighbours above (mostly horizontal) or left (mostly vertical).
    {"WideRightwards", {2, 5}, {8, 5}, 2, Union({Row(5, 2, 7), Row(4, 2, 7)})},
    {"WideDownwards", {3, 1}, {3, 6}, 2, Union({Column(3, 1, 5), Column(2, 1, 5)})},
    {"WideDiagonal", {1, 1}, {4, 4}, 2, {{1, 1}, {2, 2}, {3, 3}, {1, 0}, {2, 1}, {3, 2}}},
};

TEST(Canvas, LinesCoverTheirStartAndStopOnePixelShort) {
    for (const LineCase& c : ExactLines) {
        SCOPED_TRACE(c.Name);
        QImage picture = BlackPicture(10, 10);
        TCanvas canvas(picture);
        canvas.Pen = {kRed, c.Width};
        canvas.MoveTo(c.From.X, c.From.Y);
        canvas.LineTo(c.To.X, c.To.Y);
        EXPECT_EQ(PixelsOf(picture, kRed), c.Expected);
    }
}

// Slopes that are not multiples of 45 degrees: one pixel per step of the longer axis, each
// within half a pixel of the ideal line, the end left out, the same for both pens' core.
TEST(Canvas, SlopedLinesFollowTheIdealLine) {
    const std::vector<std::pair<TPoint, TPoint>> lines = {
        {{0, 0}, {17, 5}}, {{20, 3}, {1, 9}}, {{4, 0}, {9, 19}}, {{12, 18}, {10, 1}}};
    for (const auto& [from, to] : lines) {
        SCOPED_TRACE(testing::Message()
                     << from.X << "," << from.Y << " -> " << to.X << "," << to.Y);
        QImage picture = BlackPicture(24, 24);
        TCanvas canvas(picture);
        canvas.Pen = {kRed, 1};
        canvas.MoveTo(from.X, from.Y);
        canvas.LineTo(to.X, to.Y);
        const TPixelSet pixels = PixelsOf(picture, kRed);
        const int dx = to.X - from.X;
        const int dy = to.Y - from.Y;
        EXPECT_EQ(static_cast<int>(pixels.size()), std::max(std::abs(dx), std::abs(dy)));
        EXPECT_TRUE(pixels.count({from.X, from.Y}));
        EXPECT_FALSE(pixels.count({to.X, to.Y}));
        const double length = std::hypot(dx, dy);
        for (const auto& [x, y] : pixels) {
            // Distance along the shorter axis from the ideal line, at most half a pixel.
            const double cross = std::abs((x - from.X) * dy - (y - from.Y) * dx) / length;
            EXPECT_LE(cross * length / std::max(std::abs(dx), std::abs(dy)), 0.5) << x << "," << y;
        }
    }
}

TEST(Canvas, RectanglesLeaveOutTheirRightAndBottomEdges) {
    QImage picture = BlackPicture(10, 10);
    TCanvas canvas(picture);
    canvas.Pen = {kLime, 1};
    canvas.Brush = {kRed, TBrushStyle::Clear};
    canvas.Rectangle(2, 2, 7, 6);
    EXPECT_EQ(PixelsOf(picture, kLime),
              Union({Row(2, 2, 6), Row(5, 2, 6), Column(2, 2, 5), Column(6, 2, 5)}));
    EXPECT_TRUE(PixelsOf(picture, kRed).empty()); // a clear brush fills nothing

    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Rectangle(2, 2, 7, 6);
    EXPECT_EQ(PixelsOf(picture, kRed), Union({Row(3, 3, 5), Row(4, 3, 5)}));

    canvas.Brush.Color = Qt::white;
    canvas.FillRect(0, 8, 3, 10);
    EXPECT_EQ(PixelsOf(picture, Qt::white), Union({Row(8, 0, 2), Row(9, 0, 2)}));
}

// Shapes reaching out of the picture are clipped, and only areas inside it are reported.
TEST(Canvas, ClipsAtTheEdgesAndReportsWhatItDrew) {
    QImage picture = BlackPicture(8, 6);
    std::vector<QRect> reported;
    TCanvas canvas(picture, [&](const QRect& area) { reported.push_back(area); });
    canvas.Pen = {kRed, 2};
    canvas.MoveTo(-5, 0);
    canvas.LineTo(20, 0);
    canvas.Pen.Width = 1;
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Rectangle(-3, -3, 3, 3);
    canvas.Font = {kLime, 12};
    canvas.TextOut(-50, -50, QStringLiteral("far away"));
    EXPECT_EQ(PixelsOf(picture, kRed), Union({Row(0, 0, 7), Column(2, 0, 2), Row(2, 0, 2)}));
    QRect all;
    for (const QRect& area : reported) {
        EXPECT_TRUE(picture.rect().contains(area)) << area.x() << "," << area.y();
        all = all.united(area);
    }
    EXPECT_EQ(all, QRect(0, 0, 8, 3));
}

TEST(Canvas, TextSitsBelowAndRightOfItsCornerWithoutBackground) {
    QImage blue = BlackPicture(120, 60);
    blue.fill(Qt::blue);
    QImage picture = blue;
    QRect reported;
    TCanvas canvas(picture, [&](const QRect& area) { reported = reported.united(area); });
    canvas.Font = {kLime, 12};
    canvas.TextOut(20, 15, QStringLiteral("P1"));
    ASSERT_FALSE(TextPixels(picture, picture.rect()).empty());
    QRect changed;
    for (const auto& [x, y] : ChangedPixels(picture, blue)) {
        changed = changed.united(QRect(x, y, 1, 1));
    }
    EXPECT_GE(changed.left(), 20);
    EXPECT_GE(changed.top(), 15);
    EXPECT_LE(changed.bottom(), 15 + 2 * FontPixelHeight(12)); // about one line of text
    EXPECT_TRUE(reported.contains(changed));
    // Between the glyphs the picture shows through: no background box.
    EXPECT_GT(PixelsOf(picture, Qt::blue, changed).size(), changed.width() * changed.height() / 4);
}

TEST(Canvas, FontSizesInPixelsAtScreenResolution) {
    // 8 and 12 points at 96 pixels per inch: 10.67 -> 11 and 16 pixels.
    EXPECT_EQ(FontPixelHeight(8), 11);
    EXPECT_EQ(FontPixelHeight(12), 16);
}

TEST(Canvas, StretchCopyMapsEachTargetPixelToItsSourcePixel) {
    QImage source(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            source.setPixel(x, y, qRgb(10 * x, 10 * y, 200));
        }
    }
    QImage target = BlackPicture(20, 20);
    TCanvas canvas(target);
    // Source columns 2..4 (4 is outside the picture) onto 7 target columns: 7 / 3 per pixel.
    canvas.StretchCopy(QRect(1, 2, 7, 7), source, QRect(2, 1, 3, 3));
    for (int ty = 0; ty < 7; ++ty) {
        for (int tx = 0; tx < 7; ++tx) {
            const int sx = 2 + tx * 3 / 7;
            const int sy = 1 + ty * 3 / 7;
            const QRgb expected = source.valid(sx, sy) ? source.pixel(sx, sy) : qRgb(0, 0, 0);
            EXPECT_EQ(target.pixel(1 + tx, 2 + ty), expected) << tx << "," << ty;
        }
    }
    EXPECT_EQ(target.pixel(8, 2), qRgb(0, 0, 0)); // nothing beyond the target rectangle
}

} // namespace
