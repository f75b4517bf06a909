#include "measure/MeasuringPoints.h"

#include "measure/FocalLength.h"

namespace {

constexpr long double QuarterTurnDeg = 90;

// The detector's single-precision box cut to whole pixels, as the placement uses it.
struct TTruncatedBox {
    TPoint Centre;
    int HalfWidth = 0;
    int HalfHeight = 0;
};

TTruncatedBox Truncate(const TCvBox2D& box) {
    return {{static_cast<int>(box.center.x), static_cast<int>(box.center.y)},
            static_cast<int>(box.size.width / 2),
            static_cast<int>(box.size.height / 2)};
}

} // namespace

std::array<TPoint, 4> BoxCorners(const TCvBox2D& box) {
    const TTruncatedBox t = Truncate(box);
    const TPoint& c = t.Centre;
    std::array<TPoint, 4> corners{{{c.X - t.HalfWidth, c.Y - t.HalfHeight},
                                   {c.X + t.HalfWidth, c.Y - t.HalfHeight},
                                   {c.X + t.HalfWidth, c.Y + t.HalfHeight},
                                   {c.X - t.HalfWidth, c.Y + t.HalfHeight}}};
    for (TPoint& corner : corners) {
        corner = RotatePoint(corner, c, box.angle);
    }
    return corners;
}

TMeasuringPoints MeasuringPointsAcross(const TCvBox2D& box) {
    const TTruncatedBox t = Truncate(box);
    const TPoint& c = t.Centre;
    // `width` is not always the longer side: an upright box measures its vertical side there.
    const bool along_height = box.size.height > box.size.width;
    const int half = along_height ? t.HalfHeight : t.HalfWidth;
    const long double angle_deg = box.angle + (along_height ? QuarterTurnDeg : 0);
    return {RotatePoint({c.X - half, c.Y}, c, angle_deg),
            RotatePoint({c.X + half, c.Y}, c, angle_deg)};
}
