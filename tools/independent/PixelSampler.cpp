#include "tools/independent/PixelSampler.h"

#include "tools/independent/AirRefraction.h"
#include "tools/independent/SceneLight.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180;
constexpr int CoarseGrid = 4;           // samples per axis in a smooth pixel
constexpr int FineGrid = 16;            // where an edge is near
constexpr double EdgeBand_px = 2;       // how near
constexpr double UnitPerHash = 0x1p-53; // a 53-bit hash to [0, 1)

// splitmix64 (Steele, Lea & Flood 2014): independent jitter for every sample, the same on
// every run and thread.
std::uint64_t Mix(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Jitter(int x, int y, int sample, int axis) {
    const std::uint64_t key =
        (std::uint64_t(std::uint32_t(y)) << 32 | std::uint32_t(x)) ^
        (std::uint64_t(sample) << 1 | std::uint64_t(axis)) * 0x632be59bd9b4e019ULL;
    return double(Mix(key) >> 11) * UnitPerHash;
}

// From a canvas point to the body's sky frame, for one channel.
struct TChannelMap {
    const TRefraction* Air;
    double CentreX, CentreY;
    double ZenithX, ZenithY; // unit vectors on the canvas (y down)
    double PoleX, PoleY;
    double RadiusPx;

    void ToSky(double px, double py, double& x, double& y) const {
        const double dx = px - CentreX, dy = py - CentreY;
        double vertical = dx * ZenithX + dy * ZenithY;
        double horizontal = -dx * ZenithY + dy * ZenithX;
        Air->ToTrue(horizontal, vertical);
        const double tx = horizontal * -ZenithY + vertical * ZenithX;
        const double ty = horizontal * ZenithX + vertical * ZenithY;
        y = (tx * PoleX + ty * PoleY) / RadiusPx;
        x = (-tx * PoleY + ty * PoleX) / RadiusPx;
    }
};

double PixelLight(const TSceneLight& light, const TChannelMap& map, const TChannel& channel, int px,
                  int py) {
    double cx = 0, cy = 0;
    map.ToSky(px + 0.5, py + 0.5, cx, cy);
    const int n = light.EdgeDistance_px(cx, cy) < EdgeBand_px ? FineGrid : CoarseGrid;
    double sum = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int sample = j * n + i;
            double x = 0, y = 0;
            map.ToSky(px + (i + Jitter(px, py, sample, 0)) / n,
                      py + (j + Jitter(px, py, sample, 1)) / n, x, y);
            sum += light.Radiance(x, y, channel);
        }
    }
    return sum / (n * n);
}

// One channel's plane: the pixels within the light's reach sampled, the others dark.
cv::Mat SamplePlane(const TSceneLight& light, const TChannelMap& map, const TChannel& channel,
                    int width, int height, double reach_px) {
    cv::Mat plane(height, width, CV_64F, cv::Scalar(0));
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& rows) {
        for (int py = rows.start; py < rows.end; ++py) {
            for (int px = 0; px < width; ++px) {
                if (std::hypot(px + 0.5 - map.CentreX, py + 0.5 - map.CentreY) <= reach_px) {
                    plane.at<double>(py, px) = PixelLight(light, map, channel, px, py);
                }
            }
        }
    });
    return plane;
}

} // namespace

std::vector<cv::Mat> SampleLight(const TIndependentScene& scene, int width, int height,
                                 double centreX, double centreY) {
    const TSceneLight light(scene);
    const double reach =
        std::hypot(std::max(centreX, width - centreX), std::max(centreY, height - centreY));
    const double zenith = scene.Air.ZenithAngle_deg * DegreesToRadians;
    const double pole = scene.Body.PoleAngle_deg * DegreesToRadians;
    const double reference = scene.Channels[scene.Channels.size() / 2].Wavelength_nm;
    std::vector<cv::Mat> planes;
    for (const TChannel& channel : scene.Channels) {
        const TRefraction air(scene.Air, scene.Optics.Scale_arcsecPerPx, channel.Wavelength_nm,
                              reference, reach);
        const TChannelMap map{&air,
                              centreX,
                              centreY,
                              std::sin(zenith),
                              -std::cos(zenith),
                              std::sin(pole),
                              -std::cos(pole),
                              scene.Body.EquatorialRadius_px};
        const double lit = light.Reach_px() + std::abs(air.CentreLift_px());
        planes.push_back(SamplePlane(light, map, channel, width, height, lit));
    }
    return planes;
}
