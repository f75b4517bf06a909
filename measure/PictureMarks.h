#pragma once

#include "limbfit/LimbModel.h"
#include "measure/Canvas.h"
#include "measure/PixelPoint.h"

#include <QImage>
#include <QPoint>

#include <array>
#include <optional>

// The marks an opening draws into the picture for good (the centre cross, the box outline,
// the fitted limb), and the same marks again on a canvas that shows the picture smaller than
// its pixels, where the picture's own one-pixel lines would fade out.

// The fitted limb: its outline in orange (255, 128, 0), one canvas pixel wide, antialiased, a
// colour none of the window's own overlays uses; placed through the canvas's mapping.
void DrawFittedLimbOutline(TCanvas& canvas, const TLimbFit& fit);

// A limb drawn into a picture at its own pixels so that it can be taken out again: the pixels
// under it kept before it is drawn.
class TDrawnLimb {
public:
    // Keeps the pixels of `picture` that drawing `fit`'s outline would change.
    void Keep(const QImage& picture, const TLimbFit& fit);
    // Puts them back into `picture`, once; false when none were kept.
    bool Remove(QImage& picture);

private:
    QImage FUnder;
    QPoint FAt;
};

struct TPictureMarks {
    std::optional<TPoint> Centre;                    // of the detected disk
    std::optional<std::array<TPoint, 4>> BoxCorners; // drawn with "Auto calculation"
    std::optional<TLimbFit> Limb;
};

// The marks there are, through the canvas's mapping, each at its own canvas size.
void DrawPictureMarks(TCanvas& canvas, const TPictureMarks& marks);
