#include "limbfit/error/SaturnError.h"
#include "limbfit/error/ErrorShares.h"

#include <algorithm>
#include <cmath>

namespace {

// Below it a measurement's error is taken as this, so that its weight stays finite (pixels).
constexpr double LeastError_px = 1e-9;

} // namespace

void SetRingPlaneError(TLimbFit& result, const TRingPlaneDoubts& d) {
    const double f = d.Factor;
    // Rings too thin across are measured at their tips alone, whose faint light the blur's
    // true shape moves; a clipped A ring leaves its level to the lower bounds.
    const double thin = d.ThinRings ? ThinRingsShare * d.CropSigma_px : 0.0;
    const double clipped =
        d.ClippedShare > ClippedRingsFrom ? ClippedRingsShare * d.CropSigma_px : 0.0;
    const double spread = f * SpreadDoubtShare * d.SpreadShift_px;
    result.DiameterError_px =
        2 * std::sqrt(d.Statistical + std::pow(FloorError_px + BlurShare * d.Sigma_px, 2) +
                      std::pow(f * std::hypot(thin, clipped), 2) + std::pow(spread, 2));
    TLimbErrorTerms& terms = result.ErrorTerms;
    terms = {};
    terms.Scatter_px = 2 * std::sqrt(d.Statistical);
    terms.Blur_px = 2 * BlurShare * d.Sigma_px;
    terms.Floor_px = 2 * FloorTerm_px(BlurShare * d.Sigma_px);
    terms.ThinRings_px = 2 * f * thin;
    terms.ClippedRings_px = 2 * f * clipped;
    terms.SpreadLight_px = 2 * std::abs(spread);
}

void SetGlobeLimbError(TLimbFit& result, double statistical, double sigma_px, double factor,
                       double spreadShift_px) {
    const double spread = factor * SpreadDoubtShare * spreadShift_px;
    result.DiameterError_px =
        2 * std::sqrt(statistical + std::pow(FloorError_px + GlobeBlurShare * sigma_px, 2) +
                      std::pow(spread, 2));
    TLimbErrorTerms& terms = result.ErrorTerms;
    terms = {};
    terms.Scatter_px = 2 * std::sqrt(statistical);
    terms.Blur_px = 2 * GlobeBlurShare * sigma_px;
    terms.Floor_px = 2 * FloorTerm_px(GlobeBlurShare * sigma_px);
    terms.SpreadLight_px = 2 * std::abs(spread);
}

TLimbFit GlobeFromRings(const TLimbFit& rings, double ringOuterRatio) {
    TLimbFit result = rings;
    result.Diameter_px /= ringOuterRatio;
    result.DiameterError_px /= ringOuterRatio;
    for (const auto member : LimbErrorTermMembers) {
        result.ErrorTerms.*member /= ringOuterRatio;
    }
    return result;
}

TLimbFit CombineGlobeAndRings(const TLimbFit& limb, const TLimbFit& fromRings) {
    const double wl = 1 / std::pow(std::max(limb.DiameterError_px, LeastError_px), 2);
    const double wr = 1 / std::pow(std::max(fromRings.DiameterError_px, LeastError_px), 2);
    const double difference = limb.Diameter_px - fromRings.Diameter_px;
    const double chi2 = difference * difference * wl * wr / (wl + wr);
    TLimbFit result = limb;
    result.Diameter_px = (wl * limb.Diameter_px + wr * fromRings.Diameter_px) / (wl + wr);
    result.DiameterError_px = std::sqrt(std::max(chi2, 1.0) / (wl + wr));
    // A weighted mean's variance is each part's times the square of its weight's share.
    const double limbShare = wl / (wl + wr), ringsShare = wr / (wl + wr);
    for (const auto member : LimbErrorTermMembers) {
        result.ErrorTerms.*member = std::hypot(limbShare * limb.ErrorTerms.*member,
                                               ringsShare * fromRings.ErrorTerms.*member);
    }
    result.ErrorTerms.Disagreement_px = std::sqrt((std::max(chi2, 1.0) - 1) / (wl + wr));
    return result;
}
