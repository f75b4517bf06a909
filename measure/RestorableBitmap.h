#pragma once

#include "measure/Canvas.h"

#include <QImage>
#include <QRect>

#include <vector>

// A copy of a stored bitmap with transient overlays drawn on it. Restoring it to the stored
// bitmap copies back only the areas drawn since, so a restore costs what was drawn, not the
// picture's size; the pixels are exactly those of a full copy.
class TRestorableBitmap {
public:
    // Becomes equal to `source`, with nothing drawn: it shares the source's pixels until the
    // first drawing on it copies them, so a picture that is only shown costs no copy. The
    // source may change afterwards; this bitmap does not.
    void Assign(const QImage& source);
    // The same with `copy`, a deep copy of `source` made beforehand (in a worker), so that the
    // first drawing copies nothing on the thread that draws.
    void AssignCopy(const QImage& source, QImage copy);
    // Becomes equal to `source` again. Copies back only the drawn areas when `source` is the
    // bitmap last assigned, unchanged since; any other source is assigned whole. Returns the
    // areas whose pixels may have changed.
    std::vector<QRect> Restore(const QImage& source);
    // A canvas on this bitmap: each area it draws is remembered for Restore, then passed on
    // to `onDrawn`.
    TCanvas Canvas(TCanvas::TDrawnHandler onDrawn = {});

    const QImage& Image() const { return FImage; }

private:
    void Remember(const QRect& area);

    QImage FImage;
    qint64 FSourceKey = 0; // the assigned source's identity, which any change of it alters
    std::vector<QRect> FDrawn;
    qint64 FDrawnPixels = 0; // past the picture's own size, the whole picture is restored
};
