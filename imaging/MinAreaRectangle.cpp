/*M///////////////////////////////////////////////////////////////////////////////////////
//
//  IMPORTANT: READ BEFORE DOWNLOADING, COPYING, INSTALLING OR USING.
//
//  By downloading, copying, installing or using the software you agree to this license.
//  If you do not agree to this license, do not download, install,
//  copy or use the software.
//
//
//                        Intel License Agreement
//                For Open Source Computer Vision Library
//
// Copyright (C) 2000, Intel Corporation, all rights reserved.
// Third party copyrights are property of their respective owners.
//
// Redistribution and use in source and binary forms, with or without modification,
// are permitted provided that the following conditions are met:
//
//   * Redistribution's of source code must retain the above copyright notice,
//     this list of conditions and the following disclaimer.
//
//   * Redistribution's in binary form must reproduce the above copyright notice,
//     this list of conditions and the following disclaimer in the documentation
//     and/or other materials provided with the distribution.
//
//   * The name of Intel Corporation may not be used to endorse or promote products
//     derived from this software without specific prior written permission.
//
// This software is provided by the copyright holders and contributors "as is" and
// any express or implied warranties, including, but not limited to, the implied
// warranties of merchantability and fitness for a particular purpose are disclaimed.
// In no event shall the Intel Corporation or contributors be liable for any direct,
// indirect, incidental, special, exemplary, or consequential damages
// (including, but not limited to, procurement of substitute goods or services;
// loss of use, data, or profits; or business interruption) however caused
// and on any theory of liability, whether in contract, strict liability,
// or tort (including negligence or otherwise) arising in any way out of
// the use of this software, even if advised of the possibility of such damage.
//
//M*/

// A port of the minimum-area rectangle of OpenCV 2.4 (imgproc, rotcalipers.cpp), whose
// sides and angle the detector's results are defined by; OpenCV 4 sweeps the hull the
// other way and keeps the mirror-image rectangle of symmetric outlines. Every float
// operation is kept in the order and precision of the original: this file is compiled
// without floating-point contraction.

#include "imaging/MinAreaRectangle.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace {

using Hull = std::vector<cv::Point2f>;

// The four calipers in turn: bottom (least y), right, top (largest y), left.
using Calipers = std::array<int, 4>;

struct HullEdges {
    std::vector<cv::Point2f> step; // from vertex i to vertex i + 1
    std::vector<float> inverseLength;
};

// The caliper position of least area: base direction (a, b) and the two spans.
struct CaliperRecord {
    int leftVertex = 0;
    int bottomVertex = 0;
    float baseA = 0;
    float baseB = 0;
    float width = 0;
    float height = 0;
};

// OpenCV 4's hull starts wherever its index ordering puts it; 2.4's started at the
// smallest point (least x, then least y), which decides ties between equal areas.
Hull ClockwiseHullFromSmallest(const std::vector<cv::Point>& points) {
    std::vector<cv::Point> hull;
    cv::convexHull(points, hull, /*clockwise=*/true);
    const auto smallest =
        std::min_element(hull.begin(), hull.end(), [](const cv::Point& p, const cv::Point& q) {
            return p.x != q.x ? p.x < q.x : p.y < q.y;
        });
    std::rotate(hull.begin(), smallest, hull.end());
    return Hull(hull.begin(), hull.end());
}

HullEdges EdgesOf(const Hull& hull) {
    const size_t count = hull.size();
    HullEdges edges{std::vector<cv::Point2f>(count), std::vector<float>(count)};
    for (size_t i = 0; i < count; ++i) {
        const cv::Point2f& next = hull[(i + 1) % count];
        const double dx = next.x - hull[i].x; // float difference, widened as 2.4 did
        const double dy = next.y - hull[i].y;
        edges.step[i] = cv::Point2f(float(dx), float(dy));
        edges.inverseLength[i] = float(1. / std::sqrt(dx * dx + dy * dy));
    }
    return edges;
}

// First vertex of least y, of largest x, of largest y and of least x.
Calipers ExtremeVertices(const Hull& hull) {
    Calipers extreme{0, 0, 0, 0};
    for (int i = 1; i < int(hull.size()); ++i) {
        const cv::Point2f& p = hull[i];
        if (p.y < hull[extreme[0]].y)
            extreme[0] = i;
        if (p.x > hull[extreme[1]].x)
            extreme[1] = i;
        if (p.y > hull[extreme[2]].y)
            extreme[2] = i;
        if (p.x < hull[extreme[3]].x)
            extreme[3] = i;
    }
    return extreme;
}

// +1 or -1 from the first turn that is not straight, 0 for a straight hull.
float TurnOrientation(const HullEdges& edges) {
    double ax = edges.step.back().x;
    double ay = edges.step.back().y;
    for (const cv::Point2f& b : edges.step) {
        const double convexity = ax * b.y - ay * b.x;
        if (convexity != 0)
            return convexity > 0 ? 1.f : -1.f;
        ax = b.x;
        ay = b.y;
    }
    return 0.f;
}

// The caliper whose side makes the smallest angle with its hull edge (largest cosine,
// first maximum wins).
int LeadingCaliper(const HullEdges& edges, const Calipers& at, float a, float b) {
    const cv::Point2f& e0 = edges.step[at[0]];
    const cv::Point2f& e1 = edges.step[at[1]];
    const cv::Point2f& e2 = edges.step[at[2]];
    const cv::Point2f& e3 = edges.step[at[3]];
    const std::array<float, 4> dot{a * e0.x + b * e0.y, -b * e1.x + a * e1.y, -a * e2.x - b * e2.y,
                                   b * e3.x - a * e3.y};
    int leading = 0;
    float largestCosine = dot[0] * edges.inverseLength[at[0]];
    for (int c = 1; c < 4; ++c) {
        const float cosine = dot[c] * edges.inverseLength[at[c]];
        if (cosine > largestCosine) {
            largestCosine = cosine;
            leading = c;
        }
    }
    return leading;
}

// Turns the base (a, b) so that caliper `leading` lies along its hull edge.
void AlignBase(const HullEdges& edges, int vertex, int leading, float& a, float& b) {
    const float x = edges.step[vertex].x * edges.inverseLength[vertex];
    const float y = edges.step[vertex].y * edges.inverseLength[vertex];
    const std::array<cv::Point2f, 4> base{cv::Point2f(x, y), cv::Point2f(y, -x),
                                          cv::Point2f(-x, -y), cv::Point2f(-y, x)};
    a = base[leading].x;
    b = base[leading].y;
}

CaliperRecord SweepCalipers(const Hull& hull, const HullEdges& edges) {
    const int count = int(hull.size());
    Calipers at = ExtremeVertices(hull);
    float a = TurnOrientation(edges);
    float b = 0;
    float leastArea = FLT_MAX;
    CaliperRecord best;
    for (int k = 0; k < count; ++k) {
        const int leading = LeadingCaliper(edges, at, a, b);
        AlignBase(edges, at[leading], leading, a, b);
        at[leading] = (at[leading] + 1) % count;

        float dx = hull[at[1]].x - hull[at[3]].x;
        float dy = hull[at[1]].y - hull[at[3]].y;
        const float width = dx * a + dy * b;
        dx = hull[at[2]].x - hull[at[0]].x;
        dy = hull[at[2]].y - hull[at[0]].y;
        const float height = -dx * b + dy * a;
        const float area = width * height;
        if (area <= leastArea) { // the last of equal areas wins
            leastArea = area;
            best = CaliperRecord{at[3], at[0], a, b, width, height};
        }
    }
    return best;
}

float RadiansToDegrees(float angle_rad) {
    return float(angle_rad * 180 / CV_PI);
}

// The corner where the left and bottom calipers meet, and the two sides from it.
TCvBox2D BoxOf(const Hull& hull, const CaliperRecord& r) {
    const float a1 = r.baseA, b1 = r.baseB, a2 = -r.baseB, b2 = r.baseA;
    const cv::Point2f& left = hull[r.leftVertex];
    const cv::Point2f& bottom = hull[r.bottomVertex];
    const float c1 = a1 * left.x + left.y * b1;
    const float c2 = a2 * bottom.x + bottom.y * b2;
    const float inverseDeterminant = 1.f / (a1 * b2 - a2 * b1);
    const cv::Point2f corner((c1 * b2 - c2 * b1) * inverseDeterminant,
                             (a1 * c2 - a2 * c1) * inverseDeterminant);
    const cv::Point2f side1(a1 * r.width, b1 * r.width);
    const cv::Point2f side2(a2 * r.height, b2 * r.height);

    TCvBox2D box;
    box.center = {corner.x + (side1.x + side2.x) * 0.5f, corner.y + (side1.y + side2.y) * 0.5f};
    box.size.width = float(std::sqrt(double(side1.x) * side1.x + double(side1.y) * side1.y));
    box.size.height = float(std::sqrt(double(side2.x) * side2.x + double(side2.y) * side2.y));
    box.angle = RadiansToDegrees(float(std::atan2(double(side1.y), double(side1.x))));
    return box;
}

TCvBox2D SegmentBox(const cv::Point2f& p0, const cv::Point2f& p1) {
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    TCvBox2D box;
    box.center = {(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f};
    box.size.width = float(std::sqrt(dx * dx + dy * dy));
    box.angle = RadiansToDegrees(float(std::atan2(dy, dx)));
    return box;
}

} // namespace

TCvBox2D MinAreaRectangle(const std::vector<cv::Point>& points) {
    if (points.empty())
        return TCvBox2D{};
    const Hull hull = ClockwiseHullFromSmallest(points);
    if (hull.size() > 2)
        return BoxOf(hull, SweepCalipers(hull, EdgesOf(hull)));
    if (hull.size() == 2)
        return SegmentBox(hull[0], hull[1]);
    TCvBox2D box;
    box.center = {hull[0].x, hull[0].y};
    return box;
}
