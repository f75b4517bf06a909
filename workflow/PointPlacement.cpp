#include "workflow/PointPlacement.h"

#include "measure/MeasuringPoints.h"

TPlacement PlaceMeasuringPoints(const TCvBox2D& box, bool auto_calculation) {
    TPlacement placement;
    placement.Corners = BoxCorners(box);
    if (auto_calculation) {
        const TMeasuringPoints points = MeasuringPointsAcross(box);
        placement.Point1 = points.Point1;
        placement.Point2 = points.Point2;
    }
    return placement;
}
