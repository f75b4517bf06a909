#include "limbfit/ellipse/EllipseFit.h"

#include "limbfit/Statistics.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

// Points, at least: twice the four parameters, so that their scatter means something.
constexpr int MinimumPoints = 8;
// Huber's steps first, which converge from a rough start, then Tukey's, which drop the
// outliers, until a step moves less than Converged_px; the counts bound the work.
constexpr int HuberIterations = 6;
constexpr int TukeyIterations = 20;
// The robust scale's floor: below the noise of any real limb, so that a perfect render's
// points are not all outliers.
constexpr double ScaleFloor_px = 0.03;
// A step that moves every parameter by less (pixels at the outline): a millionth of a pixel.
constexpr double Converged_px = 1e-6;
// A jackknife refit this far from the whole fit's size has run off an arc: a failed refit.
constexpr double RefitStrayShare = 0.5;
// Central differences: a ten-thousandth of a pixel in the centre and the semi-major axis, and
// the angle that moves a 100 px axis's end as far; truncation and rounding both far below the
// points' scatter.
constexpr double PositionStep_px = 1e-4;
constexpr double AngleStep_rad = 1e-6;

// The parameters by index; the angle is fitted for a flattened globe only.
enum { CenterXParam, CenterYParam, SemiMajorParam, AngleParam, EllipseParams };

double RobustScale(const std::vector<double>& residuals) {
    return std::max(ScaleFloor_px, RobustSigma(residuals));
}

std::array<double, EllipseParams> Parameters(const TEllipse& e) {
    return {e.CenterX, e.CenterY, e.SemiMajor, e.Angle_rad};
}

TEllipse WithParameters(const TEllipse& e, const std::array<double, EllipseParams>& p) {
    return {p[CenterXParam], p[CenterYParam], p[SemiMajorParam], p[AngleParam], e.AxisRatio};
}

// An ellipse with its turn's cosine and sine worked out once for the many points measured.
struct TTurnedEllipse {
    explicit TTurnedEllipse(const TEllipse& ellipse)
        : E(ellipse), C(std::cos(ellipse.Angle_rad)), S(std::sin(ellipse.Angle_rad)) {}
    double Distance(double x, double y) const {
        const double dx = x - E.CenterX, dy = y - E.CenterY;
        const double u = (dx * C + dy * S) / E.SemiMajor;
        const double v = (-dx * S + dy * C) / (E.SemiMajor * E.AxisRatio);
        const double rho = std::hypot(u, v);
        if (rho == 0) {
            return -E.AxisRatio * E.SemiMajor;
        }
        // Gradient of rho in pixels; the distance is (rho - 1) over its length.
        const double gu = u / (rho * E.SemiMajor);
        const double gv = v / (rho * E.SemiMajor * E.AxisRatio);
        return (rho - 1) / std::hypot(gu, gv);
    }
    TEllipse E;
    double C, S;
};

// Distances and their derivatives by the parameters (central differences).
cv::Mat Jacobian(const std::vector<TPoint2>& pts, const TEllipse& e, int count) {
    cv::Mat J(int(pts.size()), count, CV_64F);
    const std::array<double, EllipseParams> steps = {PositionStep_px, PositionStep_px,
                                                     PositionStep_px, AngleStep_rad};
    for (int c = 0; c < count; ++c) {
        auto plus = Parameters(e), minus = Parameters(e);
        plus[c] += steps[c];
        minus[c] -= steps[c];
        const TTurnedEllipse ep(WithParameters(e, plus)), em(WithParameters(e, minus));
        for (int k = 0; k < int(pts.size()); ++k) {
            J.at<double>(k, c) =
                (ep.Distance(pts[k].X, pts[k].Y) - em.Distance(pts[k].X, pts[k].Y)) /
                (2 * steps[c]);
        }
    }
    return J;
}

std::vector<double> Distances(const std::vector<TPoint2>& pts, const TEllipse& e) {
    std::vector<double> d(pts.size());
    const TTurnedEllipse turned(e);
    for (std::size_t k = 0; k < pts.size(); ++k) {
        d[k] = turned.Distance(pts[k].X, pts[k].Y);
    }
    return d;
}

std::vector<double> Weights(const std::vector<double>& d, bool tukey) {
    const double scale = RobustScale(d);
    std::vector<double> w(d.size());
    for (std::size_t k = 0; k < d.size(); ++k) {
        w[k] = tukey ? TukeyWeight(d[k] / (TukeyTuning * scale))
                     : HuberWeight(std::abs(d[k]) / (HuberTuning * scale));
    }
    return w;
}

// One weighted Gauss-Newton step; false when the normal equations are singular. Our own:
// Ceres's Huber and Tukey losses keep a fixed width, where these weights rescale by the MAD.
bool Step(const std::vector<TPoint2>& pts, TEllipse& e, int count, bool tukey, double& moved) {
    const std::vector<double> d = Distances(pts, e);
    const std::vector<double> w = Weights(d, tukey);
    const cv::Mat J = Jacobian(pts, e, count);
    cv::Mat JtWJ = cv::Mat::zeros(count, count, CV_64F), JtWd = cv::Mat::zeros(count, 1, CV_64F);
    for (int k = 0; k < J.rows; ++k) {
        for (int i = 0; i < count; ++i) {
            JtWd.at<double>(i) += w[k] * J.at<double>(k, i) * d[k];
            for (int j = 0; j < count; ++j) {
                JtWJ.at<double>(i, j) += w[k] * J.at<double>(k, i) * J.at<double>(k, j);
            }
        }
    }
    cv::Mat delta;
    if (!cv::solve(JtWJ, -JtWd, delta, cv::DECOMP_CHOLESKY)) {
        return false;
    }
    auto p = Parameters(e);
    moved = 0;
    for (int i = 0; i < count; ++i) {
        p[i] += delta.at<double>(i);
        moved =
            std::max(moved, std::abs(delta.at<double>(i)) * (i == AngleParam ? e.SemiMajor : 1.0));
    }
    e = WithParameters(e, p);
    return e.SemiMajor > 0;
}

// Scatter, variance and response of the semi-major axis from the inliers alone.
bool Summarise(const std::vector<TPoint2>& pts, int count, TEllipseFit& fit) {
    const std::vector<double> d = Distances(pts, fit.Ellipse);
    const std::vector<double> w = Weights(d, true);
    const cv::Mat J = Jacobian(pts, fit.Ellipse, count);
    fit.Inlier.assign(pts.size(), false);
    cv::Mat JtJ = cv::Mat::zeros(count, count, CV_64F);
    double sum2 = 0;
    fit.InlierCount = 0;
    for (int k = 0; k < J.rows; ++k) {
        if (w[k] <= 0) {
            continue;
        }
        fit.Inlier[k] = true;
        ++fit.InlierCount;
        sum2 += d[k] * d[k];
        JtJ += J.row(k).t() * J.row(k);
    }
    if (fit.InlierCount < std::max(MinimumPoints, count + 2)) {
        return false;
    }
    cv::Mat inverse;
    if (cv::invert(JtJ, inverse, cv::DECOMP_CHOLESKY) == 0) {
        return false;
    }
    fit.Rms = std::sqrt(sum2 / fit.InlierCount);
    fit.SemiMajorVariance =
        sum2 / (fit.InlierCount - count) * inverse.at<double>(SemiMajorParam, SemiMajorParam);
    fit.SemiMajorResponse.assign(pts.size(), 0.0);
    for (int k = 0; k < J.rows; ++k) {
        if (fit.Inlier[k]) {
            const cv::Mat response = -inverse * J.row(k).t();
            fit.SemiMajorResponse[k] = response.at<double>(SemiMajorParam);
        }
    }
    return true;
}

} // namespace

TPoint2 EllipsePoint(const TEllipse& e, double t) {
    const double u = e.SemiMajor * std::cos(t), v = e.AxisRatio * e.SemiMajor * std::sin(t);
    const double c = std::cos(e.Angle_rad), s = std::sin(e.Angle_rad);
    return {e.CenterX + u * c - v * s, e.CenterY + u * s + v * c};
}

TPoint2 EllipseNormal(const TEllipse& e, double t) {
    const double nu = e.AxisRatio * std::cos(t), nv = std::sin(t);
    const double length = std::hypot(nu, nv);
    const double c = std::cos(e.Angle_rad), s = std::sin(e.Angle_rad);
    return {(nu * c - nv * s) / length, (nu * s + nv * c) / length};
}

double EllipseCurvatureRadius(const TEllipse& e, double t) {
    const double a = e.SemiMajor, b = e.AxisRatio * e.SemiMajor;
    const double st = std::sin(t), ct = std::cos(t);
    constexpr double RadiusPower = 1.5; // rho = (a^2 sin^2 t + b^2 cos^2 t)^(3/2) / (a b)
    return std::pow(a * a * st * st + b * b * ct * ct, RadiusPower) / (a * b);
}

double EllipseRadiusToward(const TEllipse& e, double angle_rad) {
    const double t = angle_rad - e.Angle_rad;
    const double q = e.AxisRatio;
    return e.SemiMajor * q / std::hypot(q * std::cos(t), std::sin(t));
}

double EllipseDistance(const TEllipse& e, double x, double y) {
    return TTurnedEllipse(e).Distance(x, y);
}

bool FitEllipseRobust(const std::vector<TPoint2>& points, const TEllipse& start, bool fitAngle,
                      TEllipseFit& result) {
    if (int(points.size()) < MinimumPoints) {
        return false;
    }
    const int count = fitAngle ? EllipseParams : AngleParam;
    result.Ellipse = start;
    for (int i = 0; i < HuberIterations + TukeyIterations; ++i) {
        double moved = 0;
        if (!Step(points, result.Ellipse, count, i >= HuberIterations, moved)) {
            return false;
        }
        if (i >= HuberIterations && moved < Converged_px) {
            break;
        }
    }
    return Summarise(points, count, result);
}

namespace {

// The inliers in order around the centre, starting after the widest gap between
// neighbours: an arc's stretches are then contiguous.
std::vector<TPoint2> InliersAround(const std::vector<TPoint2>& points, const TEllipseFit& fit) {
    std::vector<std::pair<double, TPoint2>> around;
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (fit.Inlier[k]) {
            const double angle =
                std::atan2(points[k].Y - fit.Ellipse.CenterY, points[k].X - fit.Ellipse.CenterX);
            around.emplace_back(angle, points[k]);
        }
    }
    std::sort(around.begin(), around.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t first = 0;
    double widest = -1;
    for (std::size_t k = 0; k < around.size(); ++k) {
        const double previous =
            k == 0 ? around.back().first - 2 * std::numbers::pi : around[k - 1].first;
        if (around[k].first - previous > widest) {
            widest = around[k].first - previous;
            first = k;
        }
    }
    std::rotate(around.begin(), around.begin() + static_cast<std::ptrdiff_t>(first), around.end());
    std::vector<TPoint2> ordered;
    for (const auto& entry : around) {
        ordered.push_back(entry.second);
    }
    return ordered;
}

} // namespace

double BlockJackknifeVariance(const std::vector<TPoint2>& points, const TEllipseFit& fit,
                              bool fitAngle, int blocks) {
    const std::vector<TPoint2> ordered = InliersAround(points, fit);
    const std::size_t n = ordered.size();
    if (blocks < 2 || n < std::size_t(blocks) * 2) {
        return 0;
    }
    std::vector<double> estimates;
    for (int b = 0; b < blocks; ++b) {
        const std::size_t from = n * b / blocks, to = n * (b + 1) / blocks;
        std::vector<TPoint2> kept(ordered.begin(), ordered.begin() + std::ptrdiff_t(from));
        kept.insert(kept.end(), ordered.begin() + std::ptrdiff_t(to), ordered.end());
        TEllipseFit refit;
        if (!FitEllipseRobust(kept, fit.Ellipse, fitAngle, refit) ||
            !(std::abs(refit.Ellipse.SemiMajor / fit.Ellipse.SemiMajor - 1) < RefitStrayShare)) {
            return 0;
        }
        estimates.push_back(refit.Ellipse.SemiMajor);
    }
    const double mean = std::accumulate(estimates.begin(), estimates.end(), 0.0) / blocks;
    double sum2 = 0;
    for (double e : estimates) {
        sum2 += (e - mean) * (e - mean);
    }
    return sum2 * (blocks - 1) / blocks;
}
