#pragma once

// A pixel of the picture: X to the right, Y downwards, origin at the top-left pixel.
// A point with a negative coordinate is not placed; (-1, -1) is the value the window sets.
struct TPoint {
    int X = 0;
    int Y = 0;

    friend bool operator==(const TPoint&, const TPoint&) = default;
};

inline constexpr TPoint UnsetPoint{-1, -1};

inline bool IsPlaced(const TPoint& point) {
    return point.X >= 0 && point.Y >= 0;
}
