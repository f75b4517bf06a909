#include "cli/PreciseCli.h"

#include "astro/NumberFormat.h"
#include "cli/PictureMeasurement.h"
#include "measure/PreciseMeasurement.h"

#include <QJsonArray>
#include <QJsonObject>

#include <opencv2/core.hpp>

namespace {

constexpr char Separator[] = "  ";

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

} // namespace

void MeasurePrecisely(TPictureMeasurement& m, const cv::Mat& decoded, const TReadoutReport& report,
                      const std::string& pixel_size_text, const std::string& aperture_text) {
    m.PreciseLimb.reset();
    m.Precise.reset();
    try {
        const TReadoutInstant instant{report.Day, report.UT};
        const TPreciseEphemeris ephemeris =
            PreciseEphemeris(report.TargetIndex, instant, report.Observer);
        m.PreciseLimb = FitTargetLimb(decoded, report.TargetIndex, ephemeris);
        if (m.PreciseLimb) {
            m.Precise = PreciseResult(*m.PreciseLimb, report.TargetIndex, ephemeris,
                                      double(StrToFloat(pixel_size_text)),
                                      double(StrToFloat(aperture_text)));
        }
    } catch (...) {
        m.Precise.reset(); // no precise result rather than a guess
    }
}

std::string PreciseTextSuffix(const TPictureMeasurement& m) {
    return m.Precise ? Separator + PreciseFocalLengthText(*m.Precise) : std::string();
}

QJsonValue PreciseJson(const TPictureMeasurement& m) {
    if (!m.Precise || !m.PreciseLimb) {
        return QJsonValue::Null;
    }
    return QJsonObject{{"focal_length_mm", m.Precise->FocalLength_mm},
                       {"focal_length_error_mm", m.Precise->FocalLengthError_mm},
                       {"focal_ratio", m.Precise->FocalRatio},
                       {"scale_arcsec_per_px", m.Precise->Scale_arcsecPerPixel},
                       {"limb", LimbJson(*m.PreciseLimb)}};
}
