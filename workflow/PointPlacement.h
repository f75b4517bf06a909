#pragma once

#include "imaging/CvBox2D.h"
#include "measure/PixelPoint.h"

#include <array>

// Where the opening puts its marks on a detected box: its corners always, and with "Auto
// calculation" the two measuring points across its longer side (else both unset).
struct TPlacement {
    std::array<TPoint, 4> Corners{};
    TPoint Point1 = UnsetPoint;
    TPoint Point2 = UnsetPoint;
};

TPlacement PlaceMeasuringPoints(const TCvBox2D& box, bool auto_calculation);
