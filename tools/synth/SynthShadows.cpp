#include "tools/synth/SynthShadows.h"

#include <cmath>

double GlobeShadowLit(const TShadowGeometry& g, double ringX, double ringY) {
    // The ray from the ring point towards the Sun against the globe: a root t > 0 of
    // |D (P + t S)|^2 = 1, D stretching y by the polar scale.
    const double px = ringX, py = ringY * g.SinB * g.PolarScale, pz = ringY * g.CosB;
    const double sx = g.SunX, sy = g.SunY * g.PolarScale, sz = g.SunZ;
    const double a = sx * sx + sy * sy + sz * sz;
    const double b = 2 * (px * sx + py * sy + pz * sz);
    const double c = px * px + py * py + pz * pz - 1;
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) {
        return 1;
    }
    return (-b + std::sqrt(discriminant)) / (2 * a) > 0 ? 0.0 : 1.0;
}

double RingShadowRadius(const TShadowGeometry& g, double x, double y, double z) {
    // The plane's normal (0, CosB, -SinB); the crossing Q + t S with t > 0.
    const double towardsSun = g.CosB * g.SunY - g.SinB * g.SunZ;
    if (std::abs(towardsSun) < 1e-12) {
        return -1;
    }
    const double t = -(g.CosB * y - g.SinB * z) / towardsSun;
    if (t <= 0) {
        return -1;
    }
    const double cx = x + t * g.SunX, cy = y + t * g.SunY, cz = z + t * g.SunZ;
    return std::hypot(cx, cy * g.SinB + cz * g.CosB);
}
