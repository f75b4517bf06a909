#include "tools/independent/IndependentScene.h"

#include "tools/independent/RingSystem.h"

double TrueEquatorialDiameter_px(const TBody& body) {
    return 2 * body.EquatorialRadius_px;
}

double TrueRingDiameter_px(const TBody& body) {
    return 2 * body.EquatorialRadius_px * RingOuterEdge_km() / SaturnEquatorialRadius_km;
}
