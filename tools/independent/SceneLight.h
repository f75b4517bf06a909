#pragma once

#include "tools/independent/BodyGeometry.h"
#include "tools/independent/IndependentScene.h"

#include <vector>

// The light of the scene above the air, at a point of the body's sky frame (equatorial radii):
// the globe under its law and albedo, the rings in front of it, behind it or around it, the
// globe's shadow on the rings and the rings' on the globe.
class TSceneLight {
public:
    explicit TSceneLight(const TIndependentScene& scene);

    double Radiance(double x, double y, const TChannel& channel) const;

    // Distance in pixels to the nearest sharp edge (the limb, a ring's or a gap's edge).
    double EdgeDistance_px(double x, double y) const;

    // How far from the centre, in pixels, any light reaches.
    double Reach_px() const;

private:
    double GlobeRadiance(const TGlobePoint& p, const TChannel& channel) const;
    double RingTransmission(double radius_km, double cosine) const;

    TBody Body_;
    TBodyGeometry Geometry_;
    double Phase_rad_;
    double ObserverElevation_; // sine of the observer's elevation over the ring plane
    double SunElevation_;
    std::vector<double> RingEdges_; // in equatorial radii
};
