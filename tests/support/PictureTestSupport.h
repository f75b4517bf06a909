#pragma once

#include "measure/PixelPoint.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <set>
#include <utility>

// Pixels of a drawn picture, for exact comparisons.
using TPixelSet = std::set<std::pair<int, int>>;

inline const QColor kRed(255, 0, 0);
inline const QColor kLime(0, 255, 0);

// A black picture of the layout the window keeps its bitmaps in (24 bits, BGR).
inline QImage BlackPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_BGR888);
    picture.fill(Qt::black);
    return picture;
}

// Every pixel of `picture` inside `area` (the whole picture by default) that has `colour`.
inline TPixelSet PixelsOf(const QImage& picture, const QColor& colour, QRect area = QRect()) {
    if (area.isNull()) {
        area = picture.rect();
    }
    area = area.intersected(picture.rect());
    TPixelSet pixels;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (picture.pixelColor(x, y) == colour) {
                pixels.insert({x, y});
            }
        }
    }
    return pixels;
}

// Pixels of lime text: antialiased, so a pixel blends lime with what lay below; on black
// or blue, clearly green and with no red.
inline TPixelSet TextPixels(const QImage& picture, const QRect& area) {
    TPixelSet pixels;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.green() >= 128 && c.red() == 0) {
                pixels.insert({x, y});
            }
        }
    }
    return pixels;
}

// Pixels that differ between two pictures of the same size.
inline TPixelSet ChangedPixels(const QImage& a, const QImage& b) {
    TPixelSet pixels;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                pixels.insert({x, y});
            }
        }
    }
    return pixels;
}

// The pixels of a horizontal run x0..x1 on row y, or a vertical one y0..y1 on column x.
inline TPixelSet Row(int y, int x0, int x1) {
    TPixelSet pixels;
    for (int x = x0; x <= x1; ++x) {
        pixels.insert({x, y});
    }
    return pixels;
}

inline TPixelSet Column(int x, int y0, int y1) {
    TPixelSet pixels;
    for (int y = y0; y <= y1; ++y) {
        pixels.insert({x, y});
    }
    return pixels;
}

inline TPixelSet Union(std::initializer_list<TPixelSet> sets) {
    TPixelSet all;
    for (const TPixelSet& s : sets) {
        all.insert(s.begin(), s.end());
    }
    return all;
}
