#include "measure/Overlays.h"

#include "astro/NumberFormat.h"
#include "measure/FocalLength.h"

namespace {

const QColor Red(255, 0, 0);
const QColor Lime(0, 255, 0);
constexpr int LineStylePenWidth = 2;
constexpr int LineStyleFontSize = 8; // points
constexpr int MarkerPenWidth = 1;
constexpr int MarkerFontSize = 12; // points

constexpr int CrossArm = 4;          // pixels on each side of the centre
constexpr int MarkerHalfSquare = 10; // the square spans point -10 .. point +10
constexpr int LabelLeft = 8;         // label's top-left, left of the point
constexpr int LabelAbove = 30;       // and above it
// Top of each information row below the anchor.
constexpr std::array<int, 4> RowOffsets{0, 14, 27, 42};

void SetPen(TCanvas& canvas, const QColor& colour, int width) {
    canvas.Pen.Color = colour;
    canvas.Pen.Width = width;
}

void DrawCrossStrokes(TCanvas& canvas, TPoint p) {
    canvas.MoveTo(p.X, p.Y - CrossArm);
    canvas.LineTo(p.X, p.Y + CrossArm + 1);
    canvas.MoveTo(p.X - CrossArm, p.Y);
    canvas.LineTo(p.X + CrossArm + 1, p.Y);
}

// A line between two picture pixels, drawn between their canvas pixels.
void DrawLine(TCanvas& canvas, TPoint from, TPoint to) {
    const TPoint a = ViewPixel(canvas.Mapping, from);
    const TPoint b = ViewPixel(canvas.Mapping, to);
    canvas.MoveTo(a.X, a.Y);
    canvas.LineTo(b.X, b.Y);
}

bool AllStrictlyPositive(TPoint a, TPoint b) {
    return a.X > 0 && a.Y > 0 && b.X > 0 && b.Y > 0;
}

void DrawLineAndRows(TCanvas& canvas, const TOverlayState& state, TPoint end) {
    DrawLine(canvas, state.Point1, end);
    DrawInformationBlock(canvas, state.Anchor, state.Point1, end,
                         state.ShowBox ? &state.Box : nullptr);
}

} // namespace

void SetLineStyle(TCanvas& canvas) {
    SetPen(canvas, Red, LineStylePenWidth);
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Font.Color = Lime;
    canvas.Font.Size = LineStyleFontSize;
}

void SetMarkerStyle(TCanvas& canvas) {
    SetPen(canvas, Lime, MarkerPenWidth);
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Font.Color = Lime;
    canvas.Font.Size = MarkerFontSize;
}

void SetBoxStyle(TCanvas& canvas) {
    SetPen(canvas, Lime, MarkerPenWidth);
}

void DrawCentreCross(TCanvas& canvas, TPoint centre) {
    SetPen(canvas, Lime, MarkerPenWidth);
    DrawCrossStrokes(canvas, ViewPixel(canvas.Mapping, centre));
}

void DrawBoxOutline(TCanvas& canvas, const std::array<TPoint, 4>& corners) {
    SetBoxStyle(canvas);
    const TPoint first = ViewPixel(canvas.Mapping, corners[0]);
    canvas.MoveTo(first.X, first.Y);
    for (std::size_t i = 1; i <= corners.size(); ++i) {
        const TPoint next = ViewPixel(canvas.Mapping, corners[i % corners.size()]);
        canvas.LineTo(next.X, next.Y);
    }
}

void DrawPointMarker(TCanvas& canvas, TPoint at, const QString& label) {
    const TPoint point = ViewPixel(canvas.Mapping, at);
    DrawCrossStrokes(canvas, point);
    canvas.Rectangle(point.X - MarkerHalfSquare, point.Y - MarkerHalfSquare,
                     point.X + MarkerHalfSquare + 1, point.Y + MarkerHalfSquare + 1);
    canvas.TextOut(point.X - LabelLeft, point.Y - LabelAbove, label);
}

std::vector<std::string> InformationRows(TPoint a, TPoint b, const TCvBox2D* bounds) {
    std::vector<std::string> rows{
        Format(" Distance: %d", {static_cast<long long>(CalcPointLength(a, b))}),
        Format(" P1(%d, %d)", {static_cast<long long>(a.X), static_cast<long long>(a.Y)}),
        Format(" P2(%d, %d)", {static_cast<long long>(b.X), static_cast<long long>(b.Y)}),
    };
    if (bounds) {
        rows.push_back(Format(" Bounds(W:%.0f, H:%.0f, A:%.1f°)",
                              {static_cast<long double>(bounds->size.width),
                               static_cast<long double>(bounds->size.height),
                               static_cast<long double>(bounds->angle)}));
    }
    return rows;
}

void DrawInformationBlock(TCanvas& canvas, TPoint anchor, TPoint a, TPoint b,
                          const TCvBox2D* bounds) {
    const std::vector<std::string> rows = InformationRows(a, b, bounds);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        canvas.TextOut(anchor.X, anchor.Y + RowOffsets[i], QString::fromStdString(rows[i]));
    }
}

void DrawAllOverlays(TCanvas& canvas, const TOverlayState& state) {
    SetLineStyle(canvas);
    DrawLine(canvas, state.Point1, state.Point2);
    DrawInformationBlock(canvas, state.Anchor, state.Point1, state.Point2, &state.Box);
    SetMarkerStyle(canvas);
    DrawPointMarker(canvas, state.Point1, QStringLiteral("P1"));
    DrawPointMarker(canvas, state.Point2, QStringLiteral("P2"));
}

void DrawDragLine(TCanvas& canvas, const TOverlayState& state, TPoint pointer) {
    SetLineStyle(canvas);
    DrawLineAndRows(canvas, state, pointer);
}

void DrawScrolledInformation(TCanvas& canvas, const TOverlayState& state) {
    SetLineStyle(canvas);
    if (AllStrictlyPositive(state.Point1, state.Point2)) {
        DrawLineAndRows(canvas, state, state.Point2);
    }
}

void DrawBothMarkers(TCanvas& canvas, TPoint point1, TPoint point2) {
    if (point1 == point2 || !IsPlaced(point1) || !IsPlaced(point2)) {
        return;
    }
    SetMarkerStyle(canvas);
    DrawPointMarker(canvas, point1, QStringLiteral("P1"));
    DrawPointMarker(canvas, point2, QStringLiteral("P2"));
}
