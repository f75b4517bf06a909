#include "measure/RestorableBitmap.h"

#include <cstring>
#include <utility>

namespace {

// Copies `area` of `source` into the same place of `target` (same size and format).
void CopyArea(const QImage& source, QImage& target, const QRect& area) {
    const int bytes_per_pixel = source.depth() / 8;
    const std::size_t row_bytes = static_cast<std::size_t>(area.width()) * bytes_per_pixel;
    const int offset = area.x() * bytes_per_pixel;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::memcpy(target.scanLine(y) + offset, source.constScanLine(y) + offset, row_bytes);
    }
}

bool SameLayout(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a.format() == b.format() && a.depth() % 8 == 0;
}

} // namespace

void TRestorableBitmap::Assign(const QImage& source) {
    FImage = source; // shared until the first drawing or restore writes to it
    FSourceKey = source.cacheKey();
    FDrawn.clear();
    FDrawnPixels = 0;
}

void TRestorableBitmap::AssignCopy(const QImage& source, QImage copy) {
    if (!SameLayout(source, copy)) {
        Assign(source);
        return;
    }
    Assign(source);
    FImage = std::move(copy);
}

std::vector<QRect> TRestorableBitmap::Restore(const QImage& source) {
    if (source.cacheKey() != FSourceKey || !SameLayout(source, FImage)) {
        Assign(source);
        return {FImage.rect()};
    }
    for (const QRect& area : FDrawn) {
        CopyArea(source, FImage, area);
    }
    FDrawnPixels = 0;
    return std::exchange(FDrawn, {});
}

void TRestorableBitmap::Remember(const QRect& area) {
    const qint64 whole = qint64(FImage.width()) * FImage.height();
    if (FDrawnPixels > whole) {
        return; // the whole picture is remembered already
    }
    FDrawnPixels += qint64(area.width()) * area.height();
    if (FDrawnPixels > whole) {
        FDrawn.assign(1, FImage.rect());
    } else {
        FDrawn.push_back(area);
    }
}

TCanvas TRestorableBitmap::Canvas(TCanvas::TDrawnHandler onDrawn) {
    return TCanvas(FImage, [this, onDrawn = std::move(onDrawn)](const QRect& area) {
        Remember(area);
        if (onDrawn) {
            onDrawn(area);
        }
    });
}
