#include "measure/Canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int PointsPerInch = 72;
// A long line reports its area in pieces of this many steps, so that undoing it costs its
// length, not the rectangle spanned by its ends.
constexpr int StepsPerDrawnPiece = 32;
// Antialiased glyphs may reach a little beyond their metrics.
constexpr int TextMargin = 2;
// An antialiased outline tints the pixels its pen's edge crosses, one beyond it.
constexpr int AntialiasMargin = 1;

// Collects the pixels of a walk into small rectangles.
class TPieceCollector {
public:
    explicit TPieceCollector(const std::function<void(const QRect&)>& report) : FReport(report) {}
    ~TPieceCollector() { Flush(); }

    void Add(int x, int y) {
        FPiece = FPiece.united(QRect(x, y, 1, 1));
        if (++FCount == StepsPerDrawnPiece) {
            Flush();
        }
    }

private:
    void Flush() {
        if (!FPiece.isNull()) {
            FReport(FPiece);
        }
        FPiece = QRect();
        FCount = 0;
    }

    const std::function<void(const QRect&)>& FReport;
    QRect FPiece;
    int FCount = 0;
};

} // namespace

int FontPixelHeight(int points) {
    const int scaled = points * CanvasPixelsPerInch;
    return (scaled + PointsPerInch / 2) / PointsPerInch;
}

TCanvas::TCanvas(QImage& bitmap, TDrawnHandler onDrawn)
    : FBitmap(bitmap), FOnDrawn(std::move(onDrawn)) {}

void TCanvas::Plot(int x, int y, QRgb colour) {
    if (FBitmap.valid(x, y)) {
        FBitmap.setPixel(x, y, colour);
    }
}

void TCanvas::Drawn(const QRect& area) {
    const QRect clipped = area.intersected(FBitmap.rect());
    if (FOnDrawn && !clipped.isEmpty()) {
        FOnDrawn(clipped);
    }
}

void TCanvas::MoveTo(int x, int y) {
    FPenPosition = {x, y};
}

void TCanvas::LineTo(int x, int y) {
    const TPoint from = FPenPosition;
    FPenPosition = {x, y};
    const int dx = std::abs(x - from.X);
    const int dy = std::abs(y - from.Y);
    const int steps = std::max(dx, dy);
    const int sx = x >= from.X ? 1 : -1;
    const int sy = y >= from.Y ? 1 : -1;
    const bool mostly_horizontal = dx >= dy;
    const bool wide = Pen.Width >= 2;
    const QRgb colour = Pen.Color.rgb();
    const std::function<void(const QRect&)> report = [this](const QRect& r) { Drawn(r); };
    TPieceCollector pieces(report);
    // Bresenham along the longer axis; the end point itself is not drawn.
    int error = 0;
    int px = from.X;
    int py = from.Y;
    for (int i = 0; i < steps; ++i) {
        Plot(px, py, colour);
        pieces.Add(px, py);
        if (wide) {
            const int nx = mostly_horizontal ? px : px - 1;
            const int ny = mostly_horizontal ? py - 1 : py;
            Plot(nx, ny, colour);
            pieces.Add(nx, ny);
        }
        error += mostly_horizontal ? dy : dx;
        if (2 * error >= steps) {
            error -= steps;
            (mostly_horizontal ? py : px) += mostly_horizontal ? sy : sx;
        }
        (mostly_horizontal ? px : py) += mostly_horizontal ? sx : sy;
    }
}

void TCanvas::FillRect(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) {
        return;
    }
    const QRect area = QRect(x1, y1, x2 - x1, y2 - y1).intersected(FBitmap.rect());
    if (area.isEmpty()) {
        return;
    }
    QPainter painter(&FBitmap);
    painter.fillRect(area, Brush.Color);
    painter.end();
    Drawn(area);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) {
        return;
    }
    if (Brush.Style == TBrushStyle::Solid) {
        FillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    }
    const QRgb colour = Pen.Color.rgb();
    for (int x = x1; x < x2; ++x) {
        Plot(x, y1, colour);
        Plot(x, y2 - 1, colour);
    }
    for (int y = y1; y < y2; ++y) {
        Plot(x1, y, colour);
        Plot(x2 - 1, y, colour);
    }
    Drawn(QRect(x1, y1, x2 - x1, 1));
    Drawn(QRect(x1, y2 - 1, x2 - x1, 1));
    Drawn(QRect(x1, y1, 1, y2 - y1));
    Drawn(QRect(x2 - 1, y1, 1, y2 - y1));
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    if (FBitmap.isNull() || text.isEmpty()) {
        return;
    }
    QFont font;
    font.setPixelSize(FontPixelHeight(Font.Size));
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetrics metrics(font);
    const QPoint baseline(x, y + metrics.ascent());
    QPainter painter(&FBitmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Font.Color);
    painter.drawText(baseline, text);
    painter.end();
    const QRect cell(x, y, metrics.horizontalAdvance(text), metrics.height());
    const QRect ink = metrics.boundingRect(text).translated(baseline);
    Drawn(cell.united(ink).adjusted(-TextMargin, -TextMargin, TextMargin, TextMargin));
}

void TCanvas::EllipseOutline(QPointF centre, double semi_major, double semi_minor,
                             double angle_deg) {
    if (FBitmap.isNull()) {
        return;
    }
    QPainter painter(&FBitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Pen.Color, Pen.Width));
    painter.setBrush(Qt::NoBrush);
    painter.translate(centre);
    painter.rotate(angle_deg);
    painter.drawEllipse(QPointF(0, 0), semi_major, semi_minor);
    painter.end();
    Drawn(EllipseOutlineArea(centre, semi_major, semi_minor));
}

QRect TCanvas::EllipseOutlineArea(QPointF centre, double semi_major, double semi_minor) const {
    const double reach = std::max(semi_major, semi_minor) + Pen.Width + AntialiasMargin;
    return QRectF(centre - QPointF(reach, reach), centre + QPointF(reach, reach)).toAlignedRect();
}

void TCanvas::StretchCopy(const QRect& to, const QImage& source, const QRect& from) {
    if (to.isEmpty() || from.isEmpty()) {
        return;
    }
    const QRgb black = qRgb(0, 0, 0);
    for (int ty = 0; ty < to.height(); ++ty) {
        const int sy =
            from.y() + static_cast<int>(static_cast<long long>(ty) * from.height() / to.height());
        for (int tx = 0; tx < to.width(); ++tx) {
            const int sx =
                from.x() + static_cast<int>(static_cast<long long>(tx) * from.width() / to.width());
            Plot(to.x() + tx, to.y() + ty, source.valid(sx, sy) ? source.pixel(sx, sy) : black);
        }
    }
    Drawn(to);
}
