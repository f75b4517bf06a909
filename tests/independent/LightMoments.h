#pragma once

#include "tools/independent/IndependentScene.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <numbers>

// The shape a picture's light makes, from its moments: for a uniform ellipse its semi-axes
// are twice the square roots of the covariance's eigenvalues.
struct TLightMoments {
    double Flux = 0;
    double Major = 0, Minor = 0; // semi-axes, pixels
    double MajorAngle_deg = 0;   // on the screen, from +x towards +y (down)
};

inline TLightMoments MomentsOf(const cv::Mat& light) {
    double sum = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = 0; y < light.rows; ++y) {
        for (int x = 0; x < light.cols; ++x) {
            const double v = light.at<double>(y, x);
            sum += v;
            sx += v * x;
            sy += v * y;
            sxx += v * x * x;
            syy += v * y * y;
            sxy += v * x * y;
        }
    }
    // Each pixel holds the mean over its square, which adds 1/12 px^2 to each variance.
    constexpr double PixelVariance = 1.0 / 12;
    const double mx = sx / sum, my = sy / sum;
    const double cxx = sxx / sum - mx * mx - PixelVariance;
    const double cyy = syy / sum - my * my - PixelVariance, cxy = sxy / sum - mx * my;
    const double mean = (cxx + cyy) / 2, spread = std::hypot((cxx - cyy) / 2, cxy);
    TLightMoments m;
    m.Flux = sum;
    m.Major = 2 * std::sqrt(mean + spread);
    m.Minor = 2 * std::sqrt(mean - spread);
    m.MajorAngle_deg = std::atan2(2 * cxy, cxx - cyy) / 2 * 180 / std::numbers::pi;
    return m;
}

// A round or oblate globe of uniform brightness 1 (Minnaert's law with k = 1/2 at full phase),
// above the air, in a frame with room for a blur's wings.
inline TIndependentScene UniformGlobe(double radius_px, double polarRatio, double tilt_deg,
                                      double poleAngle_deg, int margin = 20) {
    TIndependentScene s;
    s.Width = s.Height = int(2 * radius_px) + 2 * margin;
    s.Body.CenterX = s.Body.CenterY = s.Width / 2.0 + 0.37; // off the pixel grid
    s.Body.EquatorialRadius_px = radius_px;
    s.Body.PolarOverEquatorial = polarRatio;
    s.Body.SubObserverLatitude_deg = tilt_deg;
    s.Body.PoleAngle_deg = poleAngle_deg;
    s.Body.Law = TSurfaceLaw::Minnaert;
    s.Channels[0].MinnaertK = 0.5;
    s.Channels[0].MinnaertAlbedo = 1;
    s.Air.Present = false;
    return s;
}
