#pragma once

#include "measure/PixelPoint.h"

#include <QPoint>
#include <QPointF>
#include <QSize>

// How the picture box shows a picture at a zoom: free functions of the geometry, so the view,
// the overlays and the tests share one rule. A zoom is view pixels per picture pixel; 1 is the
// picture's actual pixels, the box's own way of showing it.

inline constexpr double ActualPixelsZoom = 1;
// A 300-megapixel picture (the largest that opens) still fits a 640 px box.
inline constexpr double SmallestZoom = 1.0 / 32;
// A picture pixel then spans a magnifier's worth of view pixels.
inline constexpr double LargestZoom = 16;

// Where picture pixels land on a canvas: picture pixel p covers the canvas pixels from
// p * Zoom - Origin, and its centre is the canvas pixel ViewPixel(mapping, p).
struct TViewMapping {
    double Zoom = ActualPixelsZoom;
    TPoint Origin; // canvas pixel 0 in the zoomed picture's pixels
};

// The canvas pixel holding the centre of picture pixel `picture`; the identity at zoom 1.
TPoint ViewPixel(const TViewMapping& mapping, TPoint picture);
// The picture pixel under the view position `view` (a widget's pixels from the picture's
// top-left corner, fractions allowed); positions outside the picture give pixels outside it.
TPoint PicturePixel(QPointF view, double zoom);
// The view's size for a picture of `picture` pixels: each side rounded, at least 1.
QSize ZoomedSize(QSize picture, double zoom);

// The zoom that shows all of `picture` in `box` (the larger it can be), within SmallestZoom
// and LargestZoom; ActualPixelsZoom for an empty picture or box.
double FitZoom(QSize picture, QSize box);
// The next step of the zoom ladder (1/32 ... 1/2, 2/3, 1, 3/2, 2, 3 ... 16) above `zoom`
// (`steps` > 0) or below it (`steps` < 0), `steps` times; a zoom between two steps goes to the
// nearer one on that side first. Stops at the ladder's ends.
double SteppedZoom(double zoom, int steps);
// The scroll position (the view's pixel at the box's top-left) that keeps the picture point
// under `pointer` (box pixels) in place when the zoom changes from `from` to `to`.
QPoint ScrollKeepingPoint(QPoint scroll, QPoint pointer, double from, double to);
