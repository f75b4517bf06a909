#pragma once

#include "limbfit/rays/SkyPlane.h"

#include <opencv2/core/mat.hpp>

#include <optional>
#include <vector>

// Brightness of a decoded picture at sub-pixel positions, at the picture's own depth
// (8-bit, 16-bit or float samples are never rescaled): grey pictures as they are, blue-green-
// red(-alpha) ones weighted like the grey conversion (ITU-R BT.601 luma), less the sky's
// plane when one is given.
class TLumaSampler {
public:
    explicit TLumaSampler(const cv::Mat& picture, const TSkyPlane& sky = {});

    // Bilinear brightness at (x, y), pixel centres at whole numbers; NaN outside the frame.
    double At(double x, double y) const;
    // Whether a pixel that At(x, y) reads is at the full scale of an integer picture in any
    // channel: the light there was cut off, and At(x, y) only bounds it from below.
    bool Clipped(double x, double y) const;
    int Width() const { return FPicture.cols; }
    int Height() const { return FPicture.rows; }

private:
    // The bilinear blend of pixels (x0, y0) to (x1, y1) at fractions fx, fy, before the sky.
    double Blend(int x0, int y0, int x1, int y1, double fx, double fy) const;
    bool PixelClipped(int x, int y) const;

    cv::Mat FPicture;
    int FChannels = 1;
    TSkyPlane FSky;
};

// Along every profile: a quarter pixel, so that the bilinear samples follow the blurred edge.
inline constexpr double SampleStep_px = 0.25;

// A straight sampling line: point `Base` and unit direction (`DirX`, `DirY`); sample i lies
// at Base + (Start + i * Step) * Dir, all in pixels.
struct TProfileLine {
    double BaseX = 0, BaseY = 0;
    double DirX = 1, DirY = 0;
    double Start = 0;
    double Step = SampleStep_px;
    int Count = 0;
};

// The brightness profile along `line`; nullopt when any sample falls outside the frame, or
// with `truncate` the samples up to the frame's edge (nullopt when that is under half).
std::optional<std::vector<double>> SampleProfile(const TLumaSampler& sampler,
                                                 const TProfileLine& line, bool truncate = false);

// A falling edge found in a profile: its offset along the line (pixels from Base, sub-sample
// by a parabola through the steepest slope) and the slope there (brightness per pixel, > 0).
struct TFallingEdge {
    double Offset = 0;
    double Strength = 0;
};

// The steepest fall of `profile` (slopes taken over +-`halfBase_px`); nullopt when the profile
// never falls by more than `minimumStrength` per pixel.
std::optional<TFallingEdge> FindFallingEdge(const std::vector<double>& profile,
                                            const TProfileLine& line, double halfBase_px,
                                            double minimumStrength);
