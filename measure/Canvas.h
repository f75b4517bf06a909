#pragma once

#include "measure/PixelPoint.h"
#include "measure/ZoomGeometry.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>

// The drawing state of a canvas: what the overlays set before they draw.
struct TPen {
    QColor Color = Qt::black;
    int Width = 1; // pixels
};

enum class TBrushStyle { Solid, Clear };

struct TBrush {
    QColor Color = Qt::white;
    TBrushStyle Style = TBrushStyle::Solid;
};

struct TFont {
    QColor Color = Qt::black;
    int Size = 8; // points, at the bitmap resolution of CanvasPixelsPerInch
};

// The screen resolution the font sizes are given for.
inline constexpr int CanvasPixelsPerInch = 96;

// Draws on a bitmap the way the program's platform draws: exact pixels, no antialiasing for
// shapes, everything outside the bitmap clipped. Every area it changes is reported to
// `onDrawn` (bitmap pixels, already clipped), so a caller can repaint or undo only that.
// The bitmap must outlive the canvas. A null bitmap takes every call and changes nothing.
class TCanvas {
public:
    using TDrawnHandler = std::function<void(const QRect& area)>;

    explicit TCanvas(QImage& bitmap, TDrawnHandler onDrawn = {});

    TPen Pen;
    TBrush Brush;
    TFont Font;
    // Where the overlays put the picture's pixels; the drawing calls take canvas pixels.
    TViewMapping Mapping;

    // The pen position for LineTo.
    void MoveTo(int x, int y);
    // A line from the pen position to (x, y) without its end point, then the pen moves there.
    // Width 1: the pixels of a Bresenham walk along the longer axis. Width 2: those pixels
    // and their neighbours above (a mostly horizontal line) or to the left (a mostly
    // vertical one). Wider pens are drawn as width 2.
    void LineTo(int x, int y);
    // A rectangle covering x1..x2-1 and y1..y2-1: its outline in the pen (width 1), its
    // inside filled with the brush unless the brush is clear.
    void Rectangle(int x1, int y1, int x2, int y2);
    // Fills x1..x2-1, y1..y2-1 with the brush colour, no outline.
    void FillRect(int x1, int y1, int x2, int y2);
    // Text in the font, antialiased, without background, its cell's top-left at (x, y).
    void TextOut(int x, int y, const QString& text);
    // An ellipse's outline in the pen, antialiased: centre (canvas pixels, fractions allowed),
    // semi-axes and the first one's angle clockwise from the x axis (degrees).
    void EllipseOutline(QPointF centre, double semi_major, double semi_minor, double angle_deg);
    // The pixels such an outline may change, whatever its angle.
    QRect EllipseOutlineArea(QPointF centre, double semi_major, double semi_minor) const;
    // Copies `from` of `source` onto `to`, each target pixel taking the source pixel its
    // position maps to (truncated), no smoothing; pixels outside `source` come out black.
    void StretchCopy(const QRect& to, const QImage& source, const QRect& from);

    QImage& Bitmap() { return FBitmap; }

private:
    void Plot(int x, int y, QRgb colour);
    void Drawn(const QRect& area);

    QImage& FBitmap;
    TDrawnHandler FOnDrawn;
    TPoint FPenPosition;
};

// The pixel height of a font of `points` at CanvasPixelsPerInch, rounded as the platform's
// MulDiv does (8 points: 11 pixels, 12 points: 16 pixels).
int FontPixelHeight(int points);
