#include "tools/independent/SceneLight.h"

#include "tools/independent/RingSystem.h"
#include "tools/independent/SurfaceLaws.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180;
constexpr double ReachMargin_px = 3; // beyond the outermost edge, for the sampler's rounding

} // namespace

TSceneLight::TSceneLight(const TIndependentScene& scene)
    : Body_(scene.Body), Geometry_(scene.Body),
      Phase_rad_(scene.Body.PhaseAngle_deg * DegreesToRadians),
      ObserverElevation_(Geometry_.Pole().Z),
      SunElevation_(Dot(Geometry_.Sun(), Geometry_.Pole())) {
    if (Body_.Rings) {
        for (const double edge_km : RingEdges_km()) {
            RingEdges_.push_back(edge_km / SaturnEquatorialRadius_km);
        }
    }
}

double TSceneLight::RingTransmission(double radius_km, double cosine) const {
    const TRingZone* zone = RingZoneAt(radius_km);
    return zone ? std::exp(-zone->OpticalDepth / std::abs(cosine)) : 1;
}

double TSceneLight::GlobeRadiance(const TGlobePoint& p, const TChannel& channel) const {
    const double mu0 = IncidenceCosine(Geometry_, p);
    double light = SurfaceRadiance(Body_.Law, channel, mu0, EmissionCosine(p), Phase_rad_) *
                   AlbedoFactor(Body_, p);
    if (Body_.Rings && light > 0) {
        const double crossing = Geometry_.SunlightRingCrossing(p.Point);
        if (crossing > 0) {
            light *= RingTransmission(crossing * SaturnEquatorialRadius_km, SunElevation_);
        }
    }
    return light;
}

double TSceneLight::Radiance(double x, double y, const TChannel& channel) const {
    const auto globe = Geometry_.Hit(x, y);
    const double globeLight = globe ? GlobeRadiance(*globe, channel) : 0;
    if (!Body_.Rings) {
        return globeLight;
    }
    const double radius_km = Geometry_.RingRadius(x, y) * SaturnEquatorialRadius_km;
    const TRingZone* zone = RingZoneAt(radius_km);
    if (!zone) {
        return globeLight;
    }
    const TVector ringPoint = Geometry_.RingPoint(x, y);
    if (globe && globe->Point.Z > ringPoint.Z) {
        return globeLight; // the globe hides the rings behind it
    }
    const bool sameSide = (ObserverElevation_ > 0) == (SunElevation_ > 0);
    const double lit = Geometry_.InGlobeShadow(ringPoint) ? 0 : 1;
    const double ringLight =
        lit * channel.RingBrightness *
        RingRadiance(*zone, std::abs(ObserverElevation_), std::abs(SunElevation_), sameSide);
    return ringLight + globeLight * std::exp(-zone->OpticalDepth / std::abs(ObserverElevation_));
}

double TSceneLight::EdgeDistance_px(double x, double y) const {
    double distance = Geometry_.OutlineDistance(x, y);
    if (!RingEdges_.empty()) {
        const double r = Geometry_.RingRadius(x, y);
        const auto above = std::lower_bound(RingEdges_.begin(), RingEdges_.end(), r);
        if (above != RingEdges_.end()) {
            distance = std::min(distance, Geometry_.RingCircleDistance(x, y, *above));
        }
        if (above != RingEdges_.begin()) {
            distance = std::min(distance, Geometry_.RingCircleDistance(x, y, *(above - 1)));
        }
    }
    return distance * Body_.EquatorialRadius_px;
}

double TSceneLight::Reach_px() const {
    const double outer = Body_.Rings ? RingOuterEdge_km() / SaturnEquatorialRadius_km : 1;
    return outer * Body_.EquatorialRadius_px + ReachMargin_px;
}
