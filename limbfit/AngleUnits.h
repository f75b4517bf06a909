#pragma once

#include <numbers>

// The limb fits' angles are doubles; the astro layer's 80-bit constants would round differently.
inline constexpr double Pi = std::numbers::pi;
inline constexpr double DegreesToRadians = Pi / 180.0;
