#pragma once

#include <array>
#include <vector>

// An ellipse of known axis ratio in picture pixels (x right, y down). `Angle_rad` turns from
// the x axis to the major axis, clockwise on the screen; `AxisRatio` = minor / major <= 1.
struct TEllipse {
    double CenterX = 0;
    double CenterY = 0;
    double SemiMajor = 0;
    double Angle_rad = 0;
    double AxisRatio = 1;
};

// The axis ratio's floor: an outline thinner (rings seen edge-on) has no area to fit or draw.
inline constexpr double LeastAxisRatio = 1e-3;

struct TPoint2 {
    double X = 0;
    double Y = 0;
};

// Point and outward unit normal of `e` at eccentric anomaly t (radians).
TPoint2 EllipsePoint(const TEllipse& e, double t);
TPoint2 EllipseNormal(const TEllipse& e, double t);
// Radius of curvature at eccentric anomaly t, pixels.
double EllipseCurvatureRadius(const TEllipse& e, double t);
// Distance from the ellipse along the parameter direction the ray from its centre through
// direction `angle_rad` meets it, pixels.
double EllipseRadiusToward(const TEllipse& e, double angle_rad);
// Signed distance of (x, y) from `e`, positive outside (first order in the distance).
double EllipseDistance(const TEllipse& e, double x, double y);

// A robust fit of centre, semi-major axis and (with `fitAngle`) orientation to limb points,
// with the axis ratio held: Gauss-Newton on the distances, Huber then Tukey biweights scaled
// by the median absolute deviation. Points beyond the biweight's reach are outliers.
struct TEllipseFit {
    TEllipse Ellipse;
    std::vector<bool> Inlier;
    int InlierCount = 0;
    double Rms = 0;               // of the inliers' distances, pixels
    double SemiMajorVariance = 0; // from the inliers' scatter, pixels squared
    // How the semi-major axis moves when each inlier moves outward by one pixel (0 for
    // outliers): the first-order response of the fit to a shift of every point.
    std::vector<double> SemiMajorResponse;
};

// False when fewer than 8 inliers remain or the normal equations are singular.
bool FitEllipseRobust(const std::vector<TPoint2>& points, const TEllipse& start, bool fitAngle,
                      TEllipseFit& result);

// The semi-major axis's variance by a delete-a-block jackknife: the fit's inliers are cut
// into `blocks` stretches of the outline, each left out in turn. Unlike the variance from
// the scatter it holds when neighbouring points err alike (a limb shape the model misses
// along a part of the outline). 0 when too few inliers or a refit fails or runs off.
double BlockJackknifeVariance(const std::vector<TPoint2>& points, const TEllipseFit& fit,
                              bool fitAngle, int blocks);
