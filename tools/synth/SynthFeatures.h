#pragma once

#include <vector>

// Albedo features on a body's surface and moons crossing its disk with their shadows, in the
// globe's own frame: u along the equator and v along the pole as the picture shows them (in
// equatorial radii, v stretched by 1 / (1 - flattening) so that the globe is a unit sphere),
// w = mu towards the observer.

// A spot, mare or polar cap: an oval on the sphere whose albedo is (1 + Contrast) times the
// surface's, its edge fading over the outer third of its size.
struct TSynthSpot {
    double Longitude_deg = 0;  // from the central meridian, positive towards +u
    double Latitude_deg = 0;   // positive towards -v (up in the picture at no tilt)
    double HalfWidth_deg = 5;  // along the parallel, as an arc on the sphere
    double HalfHeight_deg = 5; // along the meridian
    double Contrast = -0.3;    // -0.3: 30 % darker; 0.5: 50 % brighter
};

// A moon in transit: a small disk in front of the globe, and the black shadow it casts along
// the Sun's direction onto the lit globe.
struct TSynthTransit {
    double U = 0; // its centre over the globe, in the globe's frame
    double V = 0;
    double Distance = 6;     // in front of the globe's centre (its orbit), equatorial radii
    double Radius = 0.03;    // equatorial radii
    double Brightness = 1.1; // times the globe's light behind its centre, or the disk centre's
};

struct TSynthFeatures {
    double PoleTilt_deg = 0; // the north pole's tilt towards the observer
    std::vector<TSynthSpot> Spots;
    std::vector<TSynthTransit> Transits;
};

// The albedo at the sphere normal (u, v, w): 1 times each spot's (1 + contrast) where it lies.
double AlbedoFactor(const TSynthFeatures& features, double u, double v, double w);

// Whether the globe's point (u, v, w) lies in a transiting moon's shadow, the Sun along the
// unit vector (sunU, sunV, sunW).
bool InMoonShadow(const TSynthFeatures& features, double u, double v, double w, double sunU,
                  double sunV, double sunW);

// The transiting moon in front at the point (u, v), or none: round in the picture, so squeezed
// by 1 / polarScale along v.
const TSynthTransit* TransitMoonAt(const TSynthFeatures& features, double u, double v,
                                   double polarScale);
