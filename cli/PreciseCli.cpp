#include "cli/PreciseCli.h"

#include "astro/OrvalisError.h"
#include "cli/CliOutput.h"
#include "measure/PreciseFocalLength.h"
#include "workflow/PreciseMeasurement.h"

#include <QJsonArray>
#include <QJsonObject>

#include <iterator>

namespace {

struct TErrorTermKey {
    const char* Name;
    double TLimbErrorTerms::*Value;
};

// What the standard error is made of, every term always shown (0 where the fit has none).
constexpr TErrorTermKey ErrorTermKeys[] = {
    {"scatter", &TLimbErrorTerms::Scatter_px},
    {"blur_correction", &TLimbErrorTerms::BlurCorrection_px},
    {"blur", &TLimbErrorTerms::Blur_px},
    {"floor", &TLimbErrorTerms::Floor_px},
    {"mean_misfit", &TLimbErrorTerms::MeanMisfit_px},
    {"limb_law", &TLimbErrorTerms::LimbLaw_px},
    {"dark_limb", &TLimbErrorTerms::DarkLimb_px},
    {"banded_reach", &TLimbErrorTerms::BandedReach_px},
    {"clipped_edge", &TLimbErrorTerms::ClippedEdge_px},
    {"clipped_blur", &TLimbErrorTerms::ClippedBlur_px},
    {"thin_rings", &TLimbErrorTerms::ThinRings_px},
    {"clipped_rings", &TLimbErrorTerms::ClippedRings_px},
    {"spread_light", &TLimbErrorTerms::SpreadLight_px},
    {"disagreement", &TLimbErrorTerms::Disagreement_px},
};
static_assert(std::size(ErrorTermKeys) == LimbErrorTermMembers.size());

QJsonObject ErrorTermsJson(const TLimbErrorTerms& terms) {
    QJsonObject json;
    for (const TErrorTermKey& key : ErrorTermKeys) {
        json.insert(QLatin1String(key.Name), terms.*key.Value);
    }
    return json;
}

QJsonObject LimbJson(const TLimbFit& fit) {
    return {{"diameter_px", fit.Diameter_px},
            {"diameter_error_px", fit.DiameterError_px},
            {"error_terms_px", ErrorTermsJson(fit.ErrorTerms)},
            {"center", QJsonArray{fit.CenterX, fit.CenterY}},
            {"angle_deg", fit.Angle_deg},
            {"axis_ratio", fit.AxisRatio},
            {"points_used", fit.PointsUsed},
            {"residual_px", fit.Residual_px},
            {"blur_sigma_px", fit.BlurSigma_px}};
}

QJsonObject ApparentSizeJson(const TApparentSize& size) {
    return {{"apparent_diameter_arcsec", size.EquatorialDiameter_arcsec},
            {"polar_diameter_arcsec", size.PolarDiameter_arcsec},
            {"distance_km", size.Distance_km},
            {"radius_km", size.EquatorialRadius_km},
            {"light_time_s", size.LightTime_s},
            {"relative_uncertainty", size.DiameterUncertainty},
            {"inside_range", size.InsideRange}};
}

} // namespace

QJsonValue PreciseJson(const TPreciseOutcome& precise) {
    if (!precise.Result || !precise.Fit) {
        return QJsonValue::Null;
    }
    const TPreciseFocalLength& result = *precise.Result;
    return QJsonObject{{"focal_length_mm", result.FocalLength_mm},
                       {"focal_length_error_mm", result.FocalLengthError_mm},
                       {"focal_ratio", result.FocalRatio},
                       {"scale_arcsec_per_px", result.Scale_arcsecPerPixel},
                       {"limb", LimbJson(*precise.Fit)},
                       {"precise_ephemeris", ApparentSizeJson(precise.Apparent)}};
}

QJsonValue PreciseEphemerisJson(const TReadoutReport& report) {
    try {
        return ApparentSizeJson(
            PreciseEphemeris(report.TargetIndex, report.Instant(), report.Observer).Apparent);
    } catch (const OrvalisError&) {
        return QJsonValue::Null; // no ephemeris rather than a guess
    }
}
