#include "limbfit/error/LimbError.h"
#include "limbfit/AngleUnits.h"
#include "limbfit/error/ErrorShares.h"

#include "limbfit/rays/LimbRays.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Of the blur sigma, the limb points' largest rms scatter: a real limb's stays within a third
// of it on the rendered sets; and a pixel, the grid's own share on a sharp limb.
constexpr double StrayRmsShare = 0.75;
constexpr double StrayRmsMin_px = 1.0;
// Stretches of the limb left out in turn: each as long as a band's or a rim's change along a
// crescent, and enough of them for a variance.
constexpr int JackknifeBlocks = 8;

// The result of `fit` with the standard error of `variance` (semi-major pixels squared) made
// of `terms`.
TLimbFit ResultOf(const TEllipseFit& fit, double variance, double sigma, double firstSemiMajor,
                  const TLimbErrorTerms& terms) {
    const TEllipse& e = fit.Ellipse;
    TLimbFit result;
    result.Diameter_px = 2 * e.SemiMajor;
    result.DiameterError_px = 2 * std::sqrt(variance);
    result.ErrorTerms = terms;
    result.CenterX = e.CenterX;
    result.CenterY = e.CenterY;
    result.Angle_deg = AxisAngle_deg(e.Angle_rad);
    result.AxisRatio = e.AxisRatio;
    result.PointsUsed = fit.InlierCount;
    result.Residual_px = fit.Rms;
    result.BlurSigma_px = sigma;
    result.BlurCorrection_px = 2 * (e.SemiMajor - firstSemiMajor);
    return result;
}

// The terms every steepest-falls fit has: the scatter, the blur correction's share, the blur's
// and the floor's (diameter pixels).
TLimbErrorTerms CommonTerms(double statistical, double correction, double sigma) {
    TLimbErrorTerms terms;
    terms.Scatter_px = 2 * std::sqrt(statistical);
    terms.BlurCorrection_px = 2 * std::abs(CorrectionShare * correction);
    terms.Blur_px = 2 * BlurShare * sigma;
    terms.Floor_px = 2 * FloorTerm_px(BlurShare * sigma);
    return terms;
}

// The variance of those terms and `doubt` (semi-major pixels squared), in the order that
// sets the total.
double CommonVariance(double statistical, double correction, double sigma, double doubt) {
    return statistical + std::pow(CorrectionShare * correction, 2) + doubt * doubt +
           std::pow(FloorError_px + BlurShare * sigma, 2);
}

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
                    const TLimbDoubts& doubts) {
    const double correction = fit.Ellipse.SemiMajor - firstSemiMajor;
    const double misfit = MeanMisfitFactor * doubts.MeanOffsetError_px;
    const double law = LawDoubtShare * doubts.RivalLawShift_px;
    const double doubt = std::hypot(doubts.DarkLimb_px, misfit, law);
    TLimbErrorTerms terms = CommonTerms(statistical, correction, sigma);
    terms.DarkLimb_px = 2 * doubts.DarkLimb_px;
    terms.MeanMisfit_px = 2 * misfit;
    terms.LimbLaw_px = 2 * law;
    return ResultOf(fit, CommonVariance(statistical, correction, sigma, doubt), sigma,
                    firstSemiMajor, terms);
}

TLimbFit ClippedLimbResult(const TEllipseFit& fit, double statistical, double sigma,
                           double firstSemiMajor, double darkLimb_px,
                           double clippedOffsetError_px) {
    const double correction = fit.Ellipse.SemiMajor - firstSemiMajor;
    const double edge = ClippedErrorFactor * clippedOffsetError_px;
    const double blur = ClippedBlurShare * sigma;
    const double doubt = std::hypot(darkLimb_px, std::hypot(edge, blur));
    TLimbErrorTerms terms = CommonTerms(statistical, correction, sigma);
    terms.DarkLimb_px = 2 * darkLimb_px;
    terms.ClippedEdge_px = 2 * edge;
    terms.ClippedBlur_px = 2 * blur;
    return ResultOf(fit, CommonVariance(statistical, correction, sigma, doubt), sigma,
                    firstSemiMajor, terms);
}

void AddBandedReach(TLimbFit& result, double deeperDiameter_px) {
    const double shift = deeperDiameter_px - result.Diameter_px;
    result.DiameterError_px = std::hypot(result.DiameterError_px, shift);
    result.ErrorTerms.BandedReach_px = std::abs(shift);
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
