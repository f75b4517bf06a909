#include "cli/PreciseCli.h"

#include "astro/OrvalisError.h"
#include "cli/CliOutput.h"
#include "measure/PreciseFocalLength.h"
#include "workflow/PreciseMeasurement.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonObject LimbJson(const TLimbFit& fit) {
    return {{"diameter_px", fit.Diameter_px},
            {"diameter_error_px", fit.DiameterError_px},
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
