#include "measure/ZoomGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Steps of 4/3 and 3/2 in turn, as picture viewers take them: halves and doubles fall on them.
constexpr std::array<double, 19> ZoomLadder{
    1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3,
    1,        1.5,      2,        3,        4,       6,       8,       12,      16};
static_assert(ZoomLadder.front() == SmallestZoom && ZoomLadder.back() == LargestZoom);
// A zoom this close to a step, relatively, stands on it (a fitted zoom computed in doubles).
constexpr double SameStep = 1e-9;
// Picture pixel centres lie half a pixel in from their corners.
constexpr double PixelCentre = 0.5;

int FloorToInt(double value) {
    return static_cast<int>(std::floor(value));
}

double StepAbove(double zoom) {
    for (const double step : ZoomLadder) {
        if (step > zoom * (1 + SameStep)) {
            return step;
        }
    }
    return ZoomLadder.back();
}

double StepBelow(double zoom) {
    for (auto step = ZoomLadder.rbegin(); step != ZoomLadder.rend(); ++step) {
        if (*step < zoom * (1 - SameStep)) {
            return *step;
        }
    }
    return ZoomLadder.front();
}

} // namespace

TPoint ViewPixel(const TViewMapping& mapping, TPoint picture) {
    if (mapping.Zoom == ActualPixelsZoom) {
        return {picture.X - mapping.Origin.X, picture.Y - mapping.Origin.Y};
    }
    return {FloorToInt((picture.X + PixelCentre) * mapping.Zoom) - mapping.Origin.X,
            FloorToInt((picture.Y + PixelCentre) * mapping.Zoom) - mapping.Origin.Y};
}

TPoint PicturePixel(QPointF view, double zoom) {
    return {FloorToInt(view.x() / zoom), FloorToInt(view.y() / zoom)};
}

QSize ZoomedSize(QSize picture, double zoom) {
    const auto side = [zoom](int length) {
        return std::max(1, static_cast<int>(std::lround(length * zoom)));
    };
    return {side(picture.width()), side(picture.height())};
}

double FitZoom(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty()) {
        return ActualPixelsZoom;
    }
    const double zoom =
        std::min(double(box.width()) / picture.width(), double(box.height()) / picture.height());
    return std::clamp(zoom, SmallestZoom, LargestZoom);
}

double SteppedZoom(double zoom, int steps) {
    for (; steps > 0; --steps) {
        zoom = StepAbove(zoom);
    }
    for (; steps < 0; ++steps) {
        zoom = StepBelow(zoom);
    }
    return zoom;
}

QPoint ScrollKeepingPoint(QPoint scroll, QPoint pointer, double from, double to) {
    const double ratio = to / from;
    return {static_cast<int>(std::lround((scroll.x() + pointer.x()) * ratio)) - pointer.x(),
            static_cast<int>(std::lround((scroll.y() + pointer.y()) * ratio)) - pointer.y()};
}
