#include "measure/PictureMarks.h"

#include "measure/Overlays.h"

#include <QPainter>

namespace {

const QColor FittedLimbColour(255, 128, 0);
constexpr int FittedLimbPenWidth = 1;
// The fit places pixel centres at whole numbers; the canvas's pixel p spans p .. p + 1.
constexpr double PixelCentre = 0.5;

struct TCanvasEllipse {
    QPointF Centre;
    double SemiMajor, SemiMinor;
};

// The fit's outline on the canvas, with the limb's pen set.
TCanvasEllipse LimbOnCanvas(TCanvas& canvas, const TLimbFit& fit) {
    canvas.Pen.Color = FittedLimbColour;
    canvas.Pen.Width = FittedLimbPenWidth;
    const TViewMapping& mapping = canvas.Mapping;
    const QPointF centre((fit.CenterX + PixelCentre) * mapping.Zoom - mapping.Origin.X,
                         (fit.CenterY + PixelCentre) * mapping.Zoom - mapping.Origin.Y);
    const double semi_major = fit.Diameter_px / 2 * mapping.Zoom;
    return {centre, semi_major, semi_major * fit.AxisRatio};
}

} // namespace

void DrawFittedLimbOutline(TCanvas& canvas, const TLimbFit& fit) {
    const TCanvasEllipse e = LimbOnCanvas(canvas, fit);
    canvas.EllipseOutline(e.Centre, e.SemiMajor, e.SemiMinor, fit.Angle_deg);
}

void TDrawnLimb::Keep(const QImage& picture, const TLimbFit& fit) {
    QImage probe; // only its pen and mapping are read
    TCanvas canvas(probe);
    const TCanvasEllipse e = LimbOnCanvas(canvas, fit);
    const QRect area =
        canvas.EllipseOutlineArea(e.Centre, e.SemiMajor, e.SemiMinor).intersected(picture.rect());
    FUnder = picture.copy(area);
    FAt = area.topLeft();
}

bool TDrawnLimb::Remove(QImage& picture) {
    if (FUnder.isNull()) {
        return false;
    }
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(FAt, FUnder);
    painter.end();
    FUnder = QImage();
    return true;
}

void DrawPictureMarks(TCanvas& canvas, const TPictureMarks& marks) {
    if (marks.Centre) {
        DrawCentreCross(canvas, *marks.Centre);
    }
    if (marks.BoxCorners) {
        DrawBoxOutline(canvas, *marks.BoxCorners);
    }
    if (marks.Limb) {
        DrawFittedLimbOutline(canvas, *marks.Limb);
    }
}
