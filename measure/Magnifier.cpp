#include "measure/Magnifier.h"

namespace {

constexpr int LeftBesideVerticalBar = 502;
constexpr int LeftWithoutVerticalBar = 520;
constexpr int LowerTopAboveHorizontalBar = 483;
constexpr int LowerTopWithoutHorizontalBar = 501;

constexpr int SourceHalfSpan = 10; // 21 source pixels: the centre and 10 on each side
constexpr int SourceSpan = 2 * SourceHalfSpan + 1;
constexpr int StretchedOrigin = 1;
constexpr int StretchedSpan = 130;
constexpr int CentreFrameFrom = 57; // the red frame spans 57 .. 73
constexpr int CentreFrameTo = 74;

} // namespace

int MagnifierLeft(bool vertical_bar_shown) {
    return vertical_bar_shown ? LeftBesideVerticalBar : LeftWithoutVerticalBar;
}

int DodgedMagnifierTop(int top, bool horizontal_bar_shown) {
    if (top != MagnifierUpperTop) {
        return MagnifierUpperTop;
    }
    return horizontal_bar_shown ? LowerTopAboveHorizontalBar : LowerTopWithoutHorizontalBar;
}

QImage BlankMagnifierBitmap() {
    QImage bitmap(MagnifierSize, MagnifierSize, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    return bitmap;
}

void DrawMagnifierView(TCanvas& view, const QImage& source, TPoint centre) {
    view.StretchCopy(
        QRect(StretchedOrigin, StretchedOrigin, StretchedSpan, StretchedSpan), source,
        QRect(centre.X - SourceHalfSpan, centre.Y - SourceHalfSpan, SourceSpan, SourceSpan));
    view.Pen.Color = QColor(255, 0, 0);
    view.Pen.Width = 1;
    view.Brush.Style = TBrushStyle::Clear;
    view.Rectangle(CentreFrameFrom, CentreFrameFrom, CentreFrameTo, CentreFrameTo);
    view.Pen.Color = QColor(255, 255, 255);
    view.Rectangle(0, 0, MagnifierSize, MagnifierSize);
}
