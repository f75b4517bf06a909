#pragma once

#include "imaging/CvBox2D.h"
#include "measure/PixelPoint.h"

#include <array>

// Corners of a detected box in drawing order, each turned about the box's truncated centre
// by the box's angle: before turning (C.X - hw, C.Y - hh), (C.X + hw, C.Y - hh),
// (C.X + hw, C.Y + hh), (C.X - hw, C.Y + hh), with hw, hh the truncated half sides.
// The rectangle stays exactly as detected, whichever side is the longer.
std::array<TPoint, 4> BoxCorners(const TCvBox2D& box);

struct TMeasuringPoints {
    TPoint Point1;
    TPoint Point2;
};

// The two ends of the box's middle line along its LONGER side (along `width` when the sides
// are equal): C -/+ the truncated half of that side, turned about C by `angle`, or by
// `angle` + 90 degrees for the `height` side. So the disk's full extent is measured whatever
// the camera's orientation. A box of all zeros gives two points at (0, 0).
TMeasuringPoints MeasuringPointsAcross(const TCvBox2D& box);
