#include "imaging/MinAreaRectangle.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Contour = std::vector<cv::Point>;

// The first outline OpenCV finds around a filled shape drawn into a black 8-bit image.
Contour OutlineOf(cv::Size imageSize, const std::function<void(cv::Mat&)>& draw) {
    cv::Mat mask = cv::Mat::zeros(imageSize, CV_8UC1);
    draw(mask);
    std::vector<Contour> contours;
    cv::findContours(mask, contours, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    return contours.at(0);
}

struct ReferenceRectangle {
    std::string shape;
    cv::Size imageSize;
    std::function<void(cv::Mat&)> draw;
    float width, height, angle_deg;
    float tolerance; // half a unit of the last digit given
};

// OpenCV 2.4's cvMinAreaRect2 on these outlines, as recorded with the task of building
// the detector (two decimals, or one where that is all the record gives). OpenCV 4.6's
// own minAreaRect gives other sides or angles for every row but the rectangle.
const std::vector<ReferenceRectangle> kOpenCv24Rectangles = {
    {"disk r20",
     {100, 100},
     [](cv::Mat& m) {
         cv::circle(m, {50, 50}, 20, 255, cv::FILLED);
     },
     39.35f,
     39.35f,
     -63.43f,
     0.005f},
    {"ellipse 60x25 at 30 deg",
     {200, 200},
     [](cv::Mat& m) {
         cv::ellipse(m, {100, 100}, {60, 25}, 30, 0, 360, 255, cv::FILLED);
     },
     50.8f,
     120.2f,
     -60.95f,
     0.05f},
    {"ellipse 40x20 level",
     {200, 200},
     [](cv::Mat& m) {
         cv::ellipse(m, {100, 100}, {40, 20}, 0, 0, 360, 255, cv::FILLED);
     },
     80.f,
     40.f,
     -0.f,
     0.005f},
    {"rectangle 41x21",
     {100, 100},
     [](cv::Mat& m) { cv::rectangle(m, cv::Rect(10, 20, 41, 21), 255, cv::FILLED); },
     20.f,
     40.f,
     -90.f,
     0.005f},
    {"diamond",
     {120, 120},
     [](cv::Mat& m) {
         const std::vector<cv::Point> corners{{30, 60}, {60, 30}, {90, 60}, {60, 90}};
         cv::fillConvexPoly(m, corners, 255);
     },
     42.43f,
     42.43f,
     -45.f,
     0.005f},
};

TEST(MinAreaRectangle, ReproducesOpenCv24OnFilledShapes) {
    for (const ReferenceRectangle& row : kOpenCv24Rectangles) {
        SCOPED_TRACE(row.shape);
        const TCvBox2D box = MinAreaRectangle(OutlineOf(row.imageSize, row.draw));
        EXPECT_NEAR(box.size.width, row.width, row.tolerance);
        EXPECT_NEAR(box.size.height, row.height, row.tolerance);
        EXPECT_NEAR(box.angle, row.angle_deg, row.tolerance);
    }
}

// An axis-aligned rectangle's midpoint is known exactly: the centre of its corner pixels.
TEST(MinAreaRectangle, CentreIsTheRectangleMidpoint) {
    const TCvBox2D box = MinAreaRectangle({{10, 20}, {50, 20}, {50, 40}, {10, 40}});
    EXPECT_FLOAT_EQ(box.center.x, 30.f);
    EXPECT_FLOAT_EQ(box.center.y, 30.f);
}

struct DegenerateCase {
    std::string name;
    Contour points;
    TCvBox2D expected;
};

TEST(MinAreaRectangle, DegenerateHullsHaveAZeroSide) {
    const std::vector<DegenerateCase> cases = {
        {"no points", {}, TCvBox2D{}},
        {"one point", {{7, 9}}, TCvBox2D{{7, 9}, {0, 0}, 0}},
        // A run of points on one line keeps only its two ends in the hull.
        {"horizontal line", {{2, 5}, {4, 5}, {8, 5}}, TCvBox2D{{5, 5}, {6, 0}, 0}},
        {"vertical line", {{3, 1}, {3, 9}}, TCvBox2D{{3, 5}, {8, 0}, 90}},
    };
    for (const DegenerateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TCvBox2D box = MinAreaRectangle(c.points);
        EXPECT_FLOAT_EQ(box.center.x, c.expected.center.x);
        EXPECT_FLOAT_EQ(box.center.y, c.expected.center.y);
        EXPECT_FLOAT_EQ(box.size.width, c.expected.size.width);
        EXPECT_FLOAT_EQ(box.size.height, c.expected.size.height);
        EXPECT_FLOAT_EQ(std::abs(box.angle), c.expected.angle);
    }
}

} // namespace
