#include "limbfit/error/LimbError.h"
#include "limbfit/AngleUnits.h"

#include "limbfit/rays/LimbRays.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Uncertainty beyond the scatter: a share of the blur correction and a share of the blur
// itself (the limb model is only near the real limb's shape: a bright rim or bands at the
// limb move its edge by a fraction of sigma), and a floor for the pixel grid.
constexpr double CorrectionShare = 0.2;
constexpr double BlurShare = 0.04;
constexpr double FloorError_px = 0.01;
constexpr double StrayShare = 0.25;    // of the coarse outline's radius
constexpr double StrayRmsShare = 0.75; // of the blur sigma, for the limb points' rms scatter
constexpr double StrayRmsMin_px = 1.0;
constexpr int JackknifeBlocks = 8;

} // namespace

double StatisticalVariance(const TLimbPoints& limb, const TEllipseFit& fit, const TLimbModel& model,
                           double sigma) {
    const double spacing = Perimeter(fit.Ellipse) / RayCount(Perimeter(fit.Ellipse));
    const double correlation = 2 * std::hypot(sigma, SlopeHalfBase_px);
    const double inflation = std::max(1.0, correlation / spacing);
    return std::max(fit.SemiMajorVariance * inflation,
                    BlockJackknifeVariance(limb.Points, fit, FitsAngle(model), JackknifeBlocks));
}

TLimbFit LimbResult(const TEllipseFit& fit, double statistical, double sigma, double firstSemiMajor,
                    double doubt) {
    const TEllipse& e = fit.Ellipse;
    const double correction = e.SemiMajor - firstSemiMajor;
    const double variance = statistical + std::pow(CorrectionShare * correction, 2) +
                            doubt * doubt + std::pow(FloorError_px + BlurShare * sigma, 2);
    TLimbFit result;
    result.Diameter_px = 2 * e.SemiMajor;
    result.DiameterError_px = 2 * std::sqrt(variance);
    result.CenterX = e.CenterX;
    result.CenterY = e.CenterY;
    const double angle = std::remainder(e.Angle_rad, Pi) / DegreesToRadians;
    result.Angle_deg = angle <= -90 ? angle + 180 : angle;
    result.AxisRatio = e.AxisRatio;
    result.PointsUsed = fit.InlierCount;
    result.Residual_px = fit.Rms;
    result.BlurSigma_px = sigma;
    result.BlurCorrection_px = 2 * correction;
    return result;
}

double DarkLimbDoubt(const TLimbModel& model, const TEllipse& e, TLimbPart part) {
    return part == TLimbPart::BrightLimb
               ? 0.0
               : e.SemiMajor * (1 - std::cos(model.PhaseAngle_deg * DegreesToRadians));
}

bool Plausible(const TEllipse& fitted, const TEllipse& start) {
    return std::abs(fitted.SemiMajor / start.SemiMajor - 1) < StrayShare;
}

bool FollowsTheLimb(const TEllipseFit& fit, double sigma) {
    return fit.Rms <= std::max(StrayRmsShare * sigma, StrayRmsMin_px);
}
