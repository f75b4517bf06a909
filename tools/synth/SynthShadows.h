#pragma once

// Saturn's shadows in the renderer's frame: globe radii, x along the equator and y across it
// on the screen, z towards the observer; the globe x^2 + (y PolarScale)^2 + z^2 = 1, the ring
// plane through x and (0, SinB, CosB), the Sun along (SunX, SunY, SunZ).
struct TShadowGeometry {
    double SinB = 0, CosB = 1;
    double PolarScale = 1;
    double SunX = 0, SunY = 0, SunZ = 1;
};

// The share of sunlight the globe leaves at ring-plane point (ringX, ringY): 0 in its shadow.
double GlobeShadowLit(const TShadowGeometry& g, double ringX, double ringY);

// The ring-plane radius where the sunlight towards globe point (x, y, z) crosses the rings; a
// negative value where it does not (the Sun on the globe's side of the plane).
double RingShadowRadius(const TShadowGeometry& g, double x, double y, double z);
