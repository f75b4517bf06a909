#pragma once

#include "imaging/CvBox2D.h"
#include "measure/Canvas.h"
#include "measure/PixelPoint.h"

#include <array>
#include <string>
#include <vector>

// Every position given here is a picture pixel, put on the canvas by its mapping; the marks'
// sizes, the pens and the text are canvas pixels at any zoom, so they read alike. The
// information block's anchor is a canvas pixel.

// The three drawing styles. Each sets only its own entries of the canvas.
// Line style: pen red, width 2; brush clear; font lime, 8 points.
void SetLineStyle(TCanvas& canvas);
// Marker style: pen lime, width 1; brush clear; font lime, 12 points.
void SetMarkerStyle(TCanvas& canvas);
// Box style: pen lime, width 1.
void SetBoxStyle(TCanvas& canvas);

// The centre cross of a detected disk at `centre`: a lime pen of width 1, pixels
// centre.X-4..centre.X+4 on row centre.Y and centre.Y-4..centre.Y+4 on column centre.X.
void DrawCentreCross(TCanvas& canvas, TPoint centre);
// The closed outline corners[0] -> [1] -> [2] -> [3] -> [0] in box style.
void DrawBoxOutline(TCanvas& canvas, const std::array<TPoint, 4>& corners);
// The marker of a measuring point in the canvas's pen and font: the centre cross strokes, an
// unfilled 21 x 21 square centred on `point` and `label` with its top-left 8 pixels left of
// and 30 above the point.
void DrawPointMarker(TCanvas& canvas, TPoint point, const QString& label);

// The rows of the information block for a measuring line from `a` to `b`:
// " Distance: %d", " P1(%d, %d)", " P2(%d, %d)" and, with `bounds`,
// " Bounds(W:%.0f, H:%.0f, A:%.1f°)" from its width, height and angle (degrees), all with
// the user's decimal separator.
std::vector<std::string> InformationRows(TPoint a, TPoint b, const TCvBox2D* bounds);
// Those rows in the canvas's font, the first with its top-left at `anchor`, the others 14,
// 27 and 42 pixels lower.
void DrawInformationBlock(TCanvas& canvas, TPoint anchor, TPoint a, TPoint b,
                          const TCvBox2D* bounds);

// What the overlays of the shown picture are drawn from.
struct TOverlayState {
    TPoint Point1;
    TPoint Point2;
    TCvBox2D Box;         // the detected box, for the information block's fourth row
    bool ShowBox = false; // "Auto calculation" ticked: the fourth row is drawn
    TPoint Anchor;        // canvas pixel at the visible top-left corner of the view
};

// The full overlay after opening: line style, the measuring line Point1 -> Point2, all four
// rows (whatever ShowBox says), marker style, the markers "P1" and "P2". Tests no point.
void DrawAllOverlays(TCanvas& canvas, const TOverlayState& state);
// One frame of a manual drag with `pointer` standing in for Point2: line style, the line
// Point1 -> pointer, three rows (four with ShowBox). No markers.
void DrawDragLine(TCanvas& canvas, const TOverlayState& state, TPoint pointer);
// After a scroll: line style, then, only when all four coordinates of the points are
// strictly positive, the line Point1 -> Point2 and three rows (four with ShowBox).
void DrawScrolledInformation(TCanvas& canvas, const TOverlayState& state);
// Marker style and the markers "P1" and "P2", unless the points are equal or a coordinate
// is negative.
void DrawBothMarkers(TCanvas& canvas, TPoint point1, TPoint point2);
