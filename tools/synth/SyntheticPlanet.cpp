#include "tools/synth/SyntheticPlanet.h"

#include "tools/synth/SynthOptics.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180.0;
constexpr int EdgeSubsamples = 8;   // per pixel side where the picture changes
constexpr double EdgeChange = 0.01; // brightness step within a pixel that calls for them
constexpr double ThinRings_px = 4;  // rings no wider across than this are always integrated
constexpr double BandsPerHemisphere = 3;
// Minnaert's law grows without bound at a limb lit obliquely (k < 1): a real rim stays finite.
constexpr double MinnaertRimCap = 2;

// Saturn's main rings, radii in equatorial radii of the globe (C ring inner edge 74 658 km,
// B ring 92 000 km, Cassini division 117 580 km, A ring 122 170 km, globe 60 268 km), with a
// plausible brightness relative to the globe's centre.
struct TRingZone {
    double InnerRatio;
    double Brightness;
};
constexpr TRingZone RingZones[] = {{1.2388, 0.12}, {1.5265, 0.85}, {1.9509, 0.08}, {2.0271, 0.6}};

// Colour of the body and sky in blue, green, red: unequal, so the grey conversion matters.
constexpr double ChannelTint[3] = {0.85, 1.0, 1.1};

struct TSceneFrame {
    double cosA, sinA, inverseRadius, polarScale;
    double sunX, sunY, sunZ; // unit vector towards the Sun, equator frame, z to the observer
    double sinB, cosB;
};

TSceneFrame MakeFrame(const TSynthScene& s) {
    TSceneFrame f{};
    f.cosA = std::cos(s.EquatorAngle_deg * DegreesToRadians);
    f.sinA = std::sin(s.EquatorAngle_deg * DegreesToRadians);
    f.inverseRadius = 1.0 / s.EquatorialRadius;
    f.polarScale = 1.0 / (1.0 - s.Flattening);
    const double sunAngle = (s.SunDirection_deg - s.EquatorAngle_deg) * DegreesToRadians;
    const double phase = s.PhaseAngle_deg * DegreesToRadians;
    f.sunX = std::sin(phase) * std::cos(sunAngle);
    f.sunY = std::sin(phase) * std::sin(sunAngle);
    f.sunZ = std::cos(phase);
    f.sinB = std::sin(std::abs(s.RingTilt_deg) * DegreesToRadians);
    f.cosB = std::cos(s.RingTilt_deg * DegreesToRadians);
    return f;
}

// Brightness of the lit globe at the sphere normal (u, v, mu), 0 on the night side.
double GlobeShade(const TSynthScene& s, const TSceneFrame& f, double u, double v, double mu) {
    if (s.Law == TLimbLaw::Linear) {
        return 1.0 - s.LimbCoefficient * (1.0 - mu);
    }
    const double mu0 = u * f.sunX + v * f.sunY + mu * f.sunZ;
    if (mu0 <= 0) {
        return 0;
    }
    const double L = s.LimbCoefficient;
    if (s.Law == TLimbLaw::Minnaert) {
        const double minnaert = std::pow(mu0, L) * std::pow(std::max(mu, 1e-9), L - 1);
        return std::min(minnaert, MinnaertRimCap) *
               (1.0 + s.BandContrast * std::cos(BandsPerHemisphere * std::numbers::pi * v));
    }
    // Lunar-Lambert: L = 1 is the uniform Lommel-Seeliger disk, L = 0 the Lambert sphere.
    // An atmosphere has no Lommel-Seeliger rim at the limb: its limb darkening as at full
    // phase, faded by the lit share mu0 / mu where the Sun is lower than the observer.
    const double shade = s.Law == TLimbLaw::Atmosphere
                             ? (1.0 - L * (1.0 - mu)) * std::min(1.0, mu0 / std::max(mu, 1e-9))
                             : (1.0 - L) * mu0 + L * 2.0 * mu0 / (mu0 + mu);
    const double bands = 1.0 + s.BandContrast * std::cos(BandsPerHemisphere * std::numbers::pi * v);
    return shade * bands;
}

// The globe's light with its albedo features and the transiting moons' shadows.
double SurfaceShade(const TSynthScene& s, const TSceneFrame& f, double u, double v, double mu) {
    if (InMoonShadow(s.Features, u, v, mu, f.sunX, f.sunY, f.sunZ)) {
        return 0;
    }
    return GlobeShade(s, f, u, v, mu) * AlbedoFactor(s.Features, u, v, mu);
}

// A transiting moon's light: its brightness times the globe's behind its centre, or off the
// lit globe times the disk centre's.
double TransitMoonLight(const TSynthScene& s, const TSceneFrame& f, const TSynthTransit& moon) {
    const double rho2 = moon.U * moon.U + moon.V * moon.V;
    const double behind = rho2 < 1 ? GlobeShade(s, f, moon.U, moon.V, std::sqrt(1 - rho2)) : 0;
    return moon.Brightness * s.Peak * (behind > 0 ? behind : GlobeShade(s, f, 0, 0, 1));
}

double RingBrightness(const TSynthScene& s, double ringRadius) {
    if (ringRadius >= s.RingOuterRatio || ringRadius < RingZones[0].InnerRatio) {
        return 0;
    }
    double brightness = 0;
    for (const TRingZone& zone : RingZones) {
        if (ringRadius >= zone.InnerRatio) {
            brightness = zone.Brightness;
        }
    }
    return brightness;
}

// Intrinsic brightness (before blur and sky) at picture point (x, y).
double Intrinsic(const TSynthScene& s, const TSceneFrame& f, double x, double y) {
    const double dx = x - s.CenterX;
    const double dy = y - s.CenterY;
    const double u = (dx * f.cosA + dy * f.sinA) * f.inverseRadius;
    const double v = (-dx * f.sinA + dy * f.cosA) * f.inverseRadius * f.polarScale;
    const double rho2 = u * u + v * v;
    const double mu = rho2 < 1.0 ? std::sqrt(1.0 - rho2) : -1.0;
    double value = mu >= 0 ? s.Peak * SurfaceShade(s, f, u, v, mu) : 0.0;
    if (s.Rings && f.sinB > 0) {
        const double vPlane = (-dx * f.sinA + dy * f.cosA) * f.inverseRadius / f.sinB;
        const double depth = vPlane * f.cosB; // towards the observer
        const double ring = RingBrightness(s, std::hypot(u, vPlane));
        if (ring > 0 && (mu < 0 || depth > mu)) {
            value = s.Peak * ring * s.RingShare;
        }
    }
    if (const TSynthTransit* moon = TransitMoonAt(s.Features, u, v, f.polarScale)) {
        value = TransitMoonLight(s, f, *moon);
    }
    for (const TSynthMoon& moon : s.Moons) {
        if (std::hypot(x - moon.X, y - moon.Y) < moon.Radius) {
            value = moon.Brightness;
        }
    }
    return value;
}

double PixelAverage(const TSynthScene& s, const TSceneFrame& f, int px, int py) {
    double sum = 0;
    for (int j = 0; j < EdgeSubsamples; ++j) {
        for (int i = 0; i < EdgeSubsamples; ++i) {
            sum += Intrinsic(s, f, px - 0.5 + (i + 0.5) / EdgeSubsamples,
                             py - 0.5 + (j + 0.5) / EdgeSubsamples);
        }
    }
    return sum / (EdgeSubsamples * EdgeSubsamples);
}

// Rings nearly edge-on thin to slivers that may pass between a pixel's corners and centre:
// their pixels are always integrated.
bool OnThinRings(const TSynthScene& s, const TSceneFrame& f, int px, int py) {
    const double a = s.EquatorialRadius * s.RingOuterRatio;
    const double b = a * f.sinB;
    if (!s.Rings || b > ThinRings_px) {
        return false;
    }
    const double dx = px - s.CenterX, dy = py - s.CenterY;
    const double u = dx * f.cosA + dy * f.sinA, v = -dx * f.sinA + dy * f.cosA;
    return std::abs(u) < a + 1 && std::abs(v) < b + 1;
}

// The transiting moons' pixels, which may reach past the globe's limb.
cv::Rect TransitBounds(const TSynthScene& s) {
    const TSceneFrame f = MakeFrame(s);
    cv::Rect box;
    for (const TSynthTransit& m : s.Features.Transits) {
        const double u = m.U * s.EquatorialRadius, v = m.V / f.polarScale * s.EquatorialRadius;
        const double x = s.CenterX + u * f.cosA - v * f.sinA;
        const double y = s.CenterY + u * f.sinA + v * f.cosA;
        const double r = m.Radius * s.EquatorialRadius + 2;
        box |= cv::Rect(int(std::floor(x - r)), int(std::floor(y - r)), int(2 * r + 2),
                        int(2 * r + 2));
    }
    return box;
}

// Pixels that can hold any light: the body's circle (rings included) and the moons.
cv::Rect LitBounds(const TSynthScene& s) {
    const double reach = s.EquatorialRadius * (s.Rings ? s.RingOuterRatio : 1.0) + 2;
    cv::Rect box(cv::Point(int(std::floor(s.CenterX - reach)), int(std::floor(s.CenterY - reach))),
                 cv::Point(int(std::ceil(s.CenterX + reach)), int(std::ceil(s.CenterY + reach))));
    for (const TSynthMoon& m : s.Moons) {
        box |= cv::Rect(int(m.X - m.Radius - 2), int(m.Y - m.Radius - 2), int(2 * m.Radius + 5),
                        int(2 * m.Radius + 5));
    }
    box |= TransitBounds(s);
    return box & cv::Rect(0, 0, s.Width, s.Height);
}

cv::Mat IntrinsicPicture(const TSynthScene& s) {
    const TSceneFrame f = MakeFrame(s);
    cv::Mat picture(s.Height, s.Width, CV_64F, cv::Scalar(0));
    const cv::Rect box = LitBounds(s);
    if (box.empty()) {
        return picture;
    }
    cv::Mat corners(box.height + 1, box.width + 1, CV_64F);
    for (int j = 0; j <= box.height; ++j) {
        for (int i = 0; i <= box.width; ++i) {
            corners.at<double>(j, i) = Intrinsic(s, f, box.x + i - 0.5, box.y + j - 0.5);
        }
    }
    for (int j = 0; j < box.height; ++j) {
        for (int i = 0; i < box.width; ++i) {
            const int px = box.x + i, py = box.y + j;
            const double centre = Intrinsic(s, f, px, py);
            const double c[4] = {corners.at<double>(j, i), corners.at<double>(j, i + 1),
                                 corners.at<double>(j + 1, i), corners.at<double>(j + 1, i + 1)};
            const auto [lo, hi] = std::minmax({centre, c[0], c[1], c[2], c[3]});
            picture.at<double>(py, px) = hi - lo > EdgeChange || OnThinRings(s, f, px, py)
                                             ? PixelAverage(s, f, px, py)
                                             : centre;
        }
    }
    return picture;
}

// Box-Muller on the Mersenne twister: the same numbers with every standard library.
class TNormalNoise {
public:
    explicit TNormalNoise(std::uint32_t seed) : FEngine(seed) {}
    double Next() {
        const double u1 = (FEngine() + 1.0) / 4294967297.0;
        const double u2 = FEngine() / 4294967296.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }

private:
    std::mt19937 FEngine;
};

} // namespace

cv::Mat RenderSyntheticPlanet(const TSynthScene& scene) {
    const std::vector<cv::Mat> lights =
        ChannelLights(scene, ObserveLight(scene, IntrinsicPicture(scene)));
    const int type = scene.Depth == 16 ? CV_16UC(scene.Channels) : CV_8UC(scene.Channels);
    const double fullScale = scene.Depth == 16 ? 65535.0 : 255.0;
    cv::Mat picture(scene.Height, scene.Width, type);
    TNormalNoise noise(scene.Seed);
    for (int y = 0; y < scene.Height; ++y) {
        for (int x = 0; x < scene.Width; ++x) {
            const double sky = scene.SkyLevel + scene.SkyGradientX * (x - scene.Width / 2.0) +
                               scene.SkyGradientY * (y - scene.Height / 2.0);
            for (int c = 0; c < scene.Channels; ++c) {
                const double tint = scene.Channels == 3 ? ChannelTint[c] : 1.0;
                const cv::Mat& light = lights[std::min<std::size_t>(c, lights.size() - 1)];
                const double v = std::max(0.0, (light.at<double>(y, x) + sky) * tint);
                const double sigma = std::hypot(scene.ReadNoise, scene.ShotNoise * std::sqrt(v));
                const double q =
                    std::clamp(std::round((v + sigma * noise.Next()) * fullScale), 0.0, fullScale);
                if (scene.Depth == 16) {
                    picture.ptr<std::uint16_t>(y)[x * scene.Channels + c] = std::uint16_t(q);
                } else {
                    picture.ptr<std::uint8_t>(y)[x * scene.Channels + c] = std::uint8_t(q);
                }
            }
        }
    }
    return RecordedPicture(scene, picture);
}

double TrueDiameter(const TSynthScene& scene, bool rings) {
    return 2.0 * scene.EquatorialRadius * (rings ? scene.RingOuterRatio : 1.0);
}
