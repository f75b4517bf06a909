#include "measure/MeasuringPoints.h"

#include "measure/FocalLength.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char* Name;
    TCvBox2D Box;
    std::array<TPoint, 4> Corners; // by hand: truncated centre and half sides, then turned
    TPoint Point1, Point2;
};

// Centre (100.7, 50.2) truncates to (100, 50); half sides truncate (40.6 -> 20, 30.9 -> 15).
const PlacementCase PlacementCases[] = {
    {"Angle0WidthLonger",
     {{100.7f, 50.2f}, {40.6f, 30.9f}, 0},
     {{{80, 35}, {120, 35}, {120, 65}, {80, 65}}},
     {80, 50},
     {120, 50}},
    {"Angle90WidthLonger",
     {{100.7f, 50.2f}, {40.6f, 30.9f}, 90},
     {{{115, 30}, {115, 70}, {85, 70}, {85, 30}}},
     {100, 30},
     {100, 70}},
    // An upright box whose vertical side is the longer: measured along `height`.
    {"UprightHeightLonger",
     {{100.7f, 50.2f}, {30.9f, 40.6f}, 0},
     {{{85, 30}, {115, 30}, {115, 70}, {85, 70}}},
     {100, 30},
     {100, 70}},
    // A wide disk as the detector reports it: `width` is the vertical side, angle 90.
    {"LevelDiskReportedAt90",
     {{100, 50}, {30, 40}, 90},
     {{{120, 35}, {120, 65}, {80, 65}, {80, 35}}},
     {120, 50},
     {80, 50}},
    // Tilted by 60 degrees, height longer: points turned by 150 (117.32, 40.00), (82.68, 60.00).
    {"TiltedHeightLonger",
     {{100, 50}, {30, 40}, 60},
     {{{110, 27}, {125, 53}, {90, 73}, {75, 47}}},
     {117, 40},
     {83, 60}},
    // Equal sides (a round disk): along `width`, (85.86, 35.86) and (114.14, 64.14).
    {"RoundDiskAt45",
     {{100, 50}, {40, 40}, 45},
     {{{100, 22}, {128, 50}, {100, 78}, {72, 50}}},
     {86, 36},
     {114, 64}},
    {"NothingFound", {}, {}, {0, 0}, {0, 0}},
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.Name;
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, CornersKeepTheDetectedRectangle) {
    const PlacementCase& c = GetParam();
    const std::array<TPoint, 4> corners = BoxCorners(c.Box);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "corner " << i);
        EXPECT_EQ(corners[i].X, c.Corners[i].X);
        EXPECT_EQ(corners[i].Y, c.Corners[i].Y);
    }
}

TEST_P(PlacementTest, PointsSpanTheLongerSide) {
    const PlacementCase& c = GetParam();
    const TMeasuringPoints points = MeasuringPointsAcross(c.Box);
    EXPECT_EQ(points.Point1.X, c.Point1.X);
    EXPECT_EQ(points.Point1.Y, c.Point1.Y);
    EXPECT_EQ(points.Point2.X, c.Point2.X);
    EXPECT_EQ(points.Point2.Y, c.Point2.Y);
    // The measured length is twice the truncated half of the longer side, give or take the
    // rounding of the turned points.
    const int longer_half = static_cast<int>(std::max(c.Box.size.width, c.Box.size.height) / 2);
    EXPECT_NEAR(CalcPointLength(points.Point1, points.Point2), 2 * longer_half, 1);
}

INSTANTIATE_TEST_SUITE_P(Boxes, PlacementTest, ::testing::ValuesIn(PlacementCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
