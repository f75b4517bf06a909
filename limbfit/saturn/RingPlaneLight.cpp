#include "limbfit/saturn/RingPlaneLight.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int Subsamples = 2; // per crop pixel side near a boundary
// Beyond this first-order distance from every boundary a pixel's sub-samples all fall on the
// same side (they lie within 0.36 px of its centre, each ramped over a quarter pixel).
constexpr double UniformReach_px = 1.0;
// Rings thinner than this bend within a pixel at their tips: the first-order distance fails.
constexpr double UniformSemiMinor_px = 8;
// A gradient's and mu's least divisors: at the centre and on the limb they vanish.
constexpr double LeastGradient = 1e-12;
constexpr double LeastMu = 1e-9;

// The zones' edges in outer radii, outermost first: the A ring, the Cassini division, the B
// ring; inside the last lies everything else (the C ring, which with a globe ends at
// `CRingInner`, and the globe).
struct TZoneEdges {
    std::array<double, RingZoneCount> Boundaries{};
    double CRingInner = 0;
};

TZoneEdges EdgesOf(const TRingZones& z) {
    return {{1.0, z.ARingInner, z.BRingOuter, z.BRingInner}, z.CRingInner};
}

// The light of one sub-sample: its shares inside each ring boundary and inside the globe,
// each ramped over the sub-sample's width across the boundary's first-order distance, so
// that the model moves smoothly with the outline; where the globe hides a ring or a ring
// hides the globe.
struct TSampleShares {
    std::array<double, RingZoneCount> Zones{}; // of each zone, seen
    double Globe = 0;                          // of the globe, seen
    double GlobeMu = 0;                        // the same times mu
};

double Ramp(double distance_px, double step) {
    return std::clamp(0.5 - distance_px / step, 0.0, 1.0);
}

// How far (pixels, negative inside) the sunlight towards the ring point at (u, v) passes
// outside the globe; +infinity where the globe lies away from the Sun. In the globe's sphere
// frame (gu, gv, mu), where its light law takes the Sun's direction.
double GlobeShadowDistance_px(const TGlobeView& globe, double s, double u, double v) {
    const double pu = u / globe.SemiMajor, pv = v / (globe.SemiMajor * globe.AxisRatio);
    const double pw = globe.FrontSign * v / s * globe.CosB / globe.SemiMajor;
    const double along = -(pu * globe.SunU + pv * globe.SunV + pw * globe.SunW);
    if (along <= 0) {
        return INFINITY;
    }
    const double cu = pu + along * globe.SunU, cv = pv + along * globe.SunV,
                 cw = pw + along * globe.SunW;
    return (std::sqrt(cu * cu + cv * cv + cw * cw) - 1) * globe.SemiMajor;
}

// The ring-plane radius of (u, v) and the length of its gradient, pixels.
struct TRingRadius {
    double Radius = 0;
    double Gradient = 0;
};

TRingRadius RingRadiusAt(double s, double u, double v) {
    // sqrt rather than hypot: no overflow to guard against here, and hypot is slow.
    const double vs = v / s;
    const double ra = std::sqrt(u * u + vs * vs);
    const double vss = vs / s;
    return {ra, std::sqrt(u * u + vss * vss) / std::max(ra, LeastGradient)};
}

// Each zone's share of the sub-sample at (u, v), before the globe hides any of it.
std::array<double, RingZoneCount> ZoneShares(const TZoneEdges& edges, const TRingOutline& o,
                                             double s, bool withGlobe, double u, double v,
                                             double step) {
    const TRingRadius r = RingRadiusAt(s, u, v);
    const double gradient = std::max(r.Gradient, LeastGradient);
    std::array<double, RingZoneCount> inside{};
    for (int k = 0; k < RingZoneCount; ++k) {
        inside[k] = Ramp((r.Radius - edges.Boundaries[k] * o.SemiMajor) / gradient, step);
    }
    std::array<double, RingZoneCount> zones{};
    for (int k = 0; k < RingZoneCount; ++k) {
        const double inner = k + 1 < RingZoneCount ? inside[k + 1] : 0.0;
        zones[k] =
            inside[k] - (withGlobe && k + 1 == RingZoneCount
                             ? Ramp((r.Radius - edges.CRingInner * o.SemiMajor) / gradient, step)
                             : inner);
    }
    return zones;
}

// (u, v) in the globe's outline: its coordinates and radius in its semi-axes, and that
// radius's gradient (per pixel).
struct TGlobePoint {
    double U = 0, V = 0;
    double Rho = 0;
    double Gradient = 0;
};

TGlobePoint GlobePointAt(const TGlobeView& globe, double u, double v) {
    const double gu = u / globe.SemiMajor, gv = v / (globe.SemiMajor * globe.AxisRatio);
    const double rho = std::sqrt(gu * gu + gv * gv);
    const double gua = gu / globe.SemiMajor, gvb = gv / (globe.SemiMajor * globe.AxisRatio);
    return {gu, gv, rho, std::sqrt(gua * gua + gvb * gvb) / std::max(rho, LeastGradient)};
}

// The globe's light at (u, v) and the rings' `zones` it lets through, added to `out`.
void AddGlobeSample(const TGlobeView& globe, double s, double u, double v, double step,
                    const std::array<double, RingZoneCount>& zones, TSampleShares& out) {
    const TGlobePoint g = GlobePointAt(globe, u, v);
    const double rho = g.Rho;
    const double onGlobe = Ramp((rho - 1) / std::max(g.Gradient, LeastGradient), step);
    const double mu = std::sqrt(std::max(0.0, 1 - rho * rho));
    const double mu0 = g.U * globe.SunU + g.V * globe.SunV + mu * globe.SunW;
    const double lit = mu0 <= 0 ? 0.0 : std::min(1.0, mu0 / std::max(mu, LeastMu));
    const double depth = globe.FrontSign * v / s * globe.CosB / globe.SemiMajor;
    double ring = 0;
    for (double z : zones) {
        ring += z;
    }
    const bool ringInFront = depth > mu;
    // The globe's shadow on the rings, ramped like the boundaries.
    const double ringLit =
        globe.ShadowOnRings ? 1 - Ramp(GlobeShadowDistance_px(globe, s, u, v), step) : 1.0;
    const double ringSeen = (ringInFront ? 1.0 : 1.0 - onGlobe) * ringLit;
    for (int k = 0; k < RingZoneCount; ++k) {
        out.Zones[k] += zones[k] * ringSeen;
    }
    const double globeSeen = onGlobe * (ringInFront ? 1.0 - ring : 1.0);
    out.Globe += globeSeen * lit;
    out.GlobeMu += globeSeen * lit * mu;
}

void AddSample(const TZoneEdges& edges, const TRingOutline& o, double s, const TGlobeView* globe,
               double u, double v, double step, TSampleShares& out) {
    const std::array<double, RingZoneCount> zones =
        ZoneShares(edges, o, s, globe != nullptr, u, v, step);
    if (!globe) {
        for (int k = 0; k < RingZoneCount; ++k) {
            out.Zones[k] += zones[k];
        }
        return;
    }
    AddGlobeSample(*globe, s, u, v, step, zones, out);
}

// Whether every sub-sample of the pixel centred at (u, v) sees the same zones: rings open
// enough, each boundary farther than the sub-samples' reach, and the pixel off the globe
// (whose mu varies within it) and clear of its limb.
bool UniformPixel(const TZoneEdges& edges, const TRingOutline& o, double s, const TGlobeView* globe,
                  double u, double v) {
    if (o.SemiMajor * s < UniformSemiMinor_px) {
        return false;
    }
    const TRingRadius r = RingRadiusAt(s, u, v);
    const double gradient = std::max(r.Gradient, LeastGradient);
    for (double boundary : edges.Boundaries) {
        if (std::abs(r.Radius - boundary * o.SemiMajor) < UniformReach_px * gradient) {
            return false;
        }
    }
    if (!globe) {
        return true;
    }
    if (std::abs(r.Radius - edges.CRingInner * o.SemiMajor) < UniformReach_px * gradient) {
        return false;
    }
    const TGlobePoint g = GlobePointAt(*globe, u, v);
    return g.Rho - 1 > UniformReach_px * g.Gradient &&
           (!globe->ShadowOnRings ||
            std::abs(GlobeShadowDistance_px(*globe, s, u, v)) > UniformReach_px);
}

TSampleShares PixelShares(const TZoneEdges& edges, const TRingOutline& o, double s,
                          const TGlobeView* globe, double c, double sn, double x, double y) {
    TSampleShares shares;
    const double cu = (x - o.CenterX) * c + (y - o.CenterY) * sn;
    const double cv = -(x - o.CenterX) * sn + (y - o.CenterY) * c;
    if (UniformPixel(edges, o, s, globe, cu, cv)) {
        AddSample(edges, o, s, globe, cu, cv, 1.0 / Subsamples, shares);
        return shares;
    }
    const double step = 1.0 / Subsamples;
    for (int j = 0; j < Subsamples; ++j) {
        for (int i = 0; i < Subsamples; ++i) {
            const double dx = x - 0.5 + (i + 0.5) * step - o.CenterX;
            const double dy = y - 0.5 + (j + 0.5) * step - o.CenterY;
            AddSample(edges, o, s, globe, dx * c + dy * sn, -dx * sn + dy * c, step, shares);
        }
    }
    constexpr double count = Subsamples * Subsamples;
    for (double& share : shares.Zones) {
        share /= count;
    }
    shares.Globe /= count;
    shares.GlobeMu /= count;
    return shares;
}

} // namespace

std::vector<cv::Mat> RingLightMaps(const cv::Rect& roi, const TRingZones& zones,
                                   const TRingOutline& o, double s, const TGlobeView* globe) {
    const TZoneEdges edges = EdgesOf(zones);
    std::vector<cv::Mat> maps(RingZoneCount + (globe ? GlobeLevelCount : 0));
    for (cv::Mat& map : maps) {
        map = cv::Mat::zeros(roi.size(), CV_64F);
    }
    const double c = std::cos(o.Angle_rad), sn = std::sin(o.Angle_rad);
    for (int y = 0; y < roi.height; ++y) {
        for (int x = 0; x < roi.width; ++x) {
            const TSampleShares shares =
                PixelShares(edges, o, s, globe, c, sn, roi.x + x, roi.y + y);
            for (int k = 0; k < RingZoneCount; ++k) {
                maps[k].at<double>(y, x) = shares.Zones[k];
            }
            if (globe) {
                maps[RingZoneCount].at<double>(y, x) = shares.Globe;
                maps[RingZoneCount + 1].at<double>(y, x) = shares.GlobeMu;
            }
        }
    }
    return maps;
}
