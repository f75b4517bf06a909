#pragma once

#include "limbfit/LimbModel.h"
#include "limbfit/rays/LimbRays.h"

#include <opencv2/core/mat.hpp>

#include <array>
#include <vector>

// A forward model of Saturn's rings as the picture shows them: the ring plane's zones (A
// ring, Cassini division, B ring, everything inside) as ellipses of one known axis ratio,
// integrated over each pixel, blurred by a Gaussian, each zone at a brightness of its own
// over a sky plane. The brightnesses and the sky are solved linearly for each outline.

// The part of the picture around the rings, reduced by a whole factor when they are large.
struct TRingCrop {
    cv::Mat Luma;                    // CV_64F, NaN outside the picture
    cv::Mat Clipped;                 // CV_8U, non-zero where any pixel read was at the full scale
    double OriginX = 0, OriginY = 0; // picture position of crop pixel (0, 0)
    int Factor = 1;                  // picture pixels per crop pixel along each side
    TRingZones Zones;                // the ring plane drawn on it
};

// The cut around an ellipse of semi-major axis `semiMajor` at (cx, cy), `margin` picture
// pixels wider, reduced so that the semi-major axis spans at most `maxSemiMajor` pixels.
TRingCrop CropAround(const TLumaSampler& sampler, double cx, double cy, double semiMajor,
                     double margin, double maxSemiMajor);

// The rings' outer edge and the blur, in crop pixels; angle from the x axis to the major axis.
struct TRingOutline {
    double CenterX = 0, CenterY = 0;
    double SemiMajor = 0;
    double Angle_rad = 0;
    double Sigma_px = 1;
};

// The model's least blur: a fifth of a crop pixel, below which the pixels' own integration
// hides any further sharpness.
inline constexpr double SmallestSigma_px = 0.2;
// Pixels, at least, the model is fitted to: ten for each of its levels and shapes.
inline constexpr int MinimumPixels = 60;

inline constexpr int RingZoneCount = 4; // A ring, Cassini division, B ring, inside
inline constexpr int SkyLevelCount = 3; // the sky: level, x and y slopes

// Saturn's globe in the rings' frame (same centre and angle): its light a + b mu over the
// disk (mu the cosine of the view angle on the flattened sphere), hidden where the rings pass
// in front, hiding them where they pass behind. The rings' side nearer the observer lies
// towards +v (the minor axis, turned a quarter clockwise from the major) for FrontSign 1.
// With a globe, the innermost zone is the C ring alone.
struct TGlobeView {
    double SemiMajor = 0; // crop pixels
    double AxisRatio = 1;
    double FrontSign = 1;
    double CosB = 1;
    // Towards the Sun in the globe's frame (u, v, towards the observer): the light fades as
    // mu0 / mu where the Sun stands lower than the observer, nothing on the night side.
    double SunU = 0, SunV = 0, SunW = 1;
    bool ShadowOnRings = true; // the globe's shadow drawn on the rings
};
inline constexpr int GlobeLevelCount = 2; // the globe's a and b

// Which crop pixels take part, and how much each weighs.
struct TRingPixels {
    std::vector<int> Index; // row-major in the crop
    std::vector<double> Weight;
    // Per pixel (or empty: none): clipped at the full scale, its light only bounded from below.
    // It counts where the model falls short of it.
    std::vector<bool> Bound;
    // Further columns of the linear solve as crop-sized CV_64F maps, each level free in sign:
    // the light spread wider than the blur (haze, a seeing's wings, a sharpened rim's moat).
    std::vector<cv::Mat> Spread;
};

struct TRingModelFit {
    std::vector<double> Levels; // the zones', then (with a globe) the globe's a, b, then the sky's
    std::vector<double> Residuals; // observed minus model, per pixel of TRingPixels
    std::vector<double> ACoverage; // the A ring's blurred share, per pixel
    bool Solved = false;
};

// The model for outline `o` with axis ratio `axisRatio`, its levels solved on `pixels`.
TRingModelFit SolveRingModel(const TRingCrop& crop, const TRingOutline& o, double axisRatio,
                             const TRingPixels& pixels, const TGlobeView* globe = nullptr);

// The model's light (sky left out) with `levels` from SolveRingModel, blurred to each of
// `widths_px` instead of the outline's sigma, as crop-sized maps for TRingPixels::Spread.
std::vector<cv::Mat> SpreadLight(const TRingCrop& crop, const TRingOutline& o, double axisRatio,
                                 const std::vector<double>& levels,
                                 const std::vector<double>& widths_px,
                                 const TGlobeView* globe = nullptr);

// The widths SpreadLight is asked for: a sharpened rim's moat and a seeing's wings within a
// few blur sigmas of outline `o`, a haze's glow over a tenth of the rings.
std::vector<double> SpreadWidths(const TRingOutline& o);

// Ring-plane radius of crop point (x, y) in outer radii of outline `o`.
double RingPlaneRadius(const TRingOutline& o, double axisRatio, double x, double y);
