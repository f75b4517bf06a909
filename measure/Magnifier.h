#pragma once

#include "measure/Canvas.h"
#include "measure/PixelPoint.h"

#include <QImage>

// The magnifier: a 131 x 131 view of the 21 x 21 picture pixels around the pointer.
inline constexpr int MagnifierSize = 131; // pixels, the panel and its bitmap
// Panel places in window pixels: beside the picture box's top-right or bottom-right corner,
// clear of a shown scroll bar.
inline constexpr int MagnifierUpperTop = 151;

// Panel left edge: 502 with the picture box's vertical scroll bar shown, else 520.
int MagnifierLeft(bool vertical_bar_shown);
// Panel top after the pointer entered it at `top`: from the upper corner (151) down to 483
// with the horizontal scroll bar shown, else 501; from anywhere else back to 151.
int DodgedMagnifierTop(int top, bool horizontal_bar_shown);

// The magnifier's bitmap when it is shown: 131 x 131 black.
QImage BlankMagnifierBitmap();

// Draws the view of `source` around `centre` (picture pixels): the 21 x 21 pixels whose
// centre is `centre` stretched onto 130 x 130 pixels from (1, 1) without smoothing (black
// outside the picture), a red frame covering 57..73 around the centre pixel and a white frame
// on the outermost pixels 0 and 130.
void DrawMagnifierView(TCanvas& view, const QImage& source, TPoint centre);
