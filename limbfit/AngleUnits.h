#pragma once

#include <cmath>
#include <numbers>

// The limb fits' angles are doubles; the astro layer's 80-bit constants would round differently.
inline constexpr double Pi = std::numbers::pi;
inline constexpr double DegreesToRadians = Pi / 180.0;

// An outline's axis direction from `angle_rad`, in degrees within (-90, 90]: an axis and its
// opposite are the same.
inline double AxisAngle_deg(double angle_rad) {
    constexpr double HalfTurn_deg = 180;
    const double angle = std::remainder(angle_rad, Pi) / DegreesToRadians;
    return angle <= -HalfTurn_deg / 2 ? angle + HalfTurn_deg : angle;
}
