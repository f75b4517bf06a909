#include "measure/PreciseFocalLength.h"

#include "astro/AngleConstants.h"
#include "astro/NumberFormat.h"
#include "measure/Readout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double MillimetresPerMicrometre = 0.001;
// A standard error is never shown as 0 mm: below half a millimetre it shows as 1.
constexpr long long LeastShownError_mm = 1;

// Radii of the body model, km: Jupiter 71 492 x 66 854, Saturn 60 268 x 54 364.
constexpr double JupiterPolarOverEquator = 66854.0 / 71492.0;
constexpr double SaturnPolarOverEquator = 54364.0 / 60268.0;
constexpr double SaturnEquator_km = 60268.0;
// The readout's ring radius, and the edges a picture shows: the A ring's outer edge and the
// C ring's inner edge (Cuzzi et al. 2010, Icarus 209, 1).
constexpr double ReadoutRingRadius_km = 140390.0;
constexpr double RingOuterEdge_km = 136775.0;
constexpr double RingInnerEdge_km = 74658.0;

// Venus shows its cloud tops, about 70 km above the 6052 km surface of the body model
// (haze tops 65-75 km: Titov et al. 2018, Space Sci. Rev. 214, 126).
constexpr double VenusSurface_km = 6052.0;
constexpr double VenusCloudTop_km = 6122.0;

// One standard error of the model's apparent diameter of what the picture shows, relative,
// in quadrature: the model's geocentric distance against a precise ephemeris (rms over
// 1950-2050, README "Ephemeris accuracy"); its radius against the IAU 2015 radius (Sun
// 696 342 / 695 700 km); Venus's cloud-top height (+-10 km); the gas giants' visible limb
// above the 1-bar radius (+-30 km); Mars's flattening, which a round fit averages (0.17 %).
constexpr std::array<double, TargetCount> EphemerisErrors = {
    0.00092, // Sun: distance 0.003 %, radius 0.092 %
    0.00024, // Mercury: distance 0.009 %, radius 2440 / 2440.53 km 0.022 %
    0.00165, // Venus: distance 0.008 %, cloud tops 0.16 %
    0.00175, // Mars: distance 0.014 %, flattening 0.17 %
    0.00066, // Jupiter: distance 0.049 %, limb height 0.042 %
    0.00210, // Saturn's globe: distance 0.206 %, limb height 0.05 %
    0.00206, // Saturn's rings: distance 0.206 %
};

bool Positive(double value) {
    return std::isfinite(value) && value > 0;
}

} // namespace

TLimbModel LimbModelFor(int target_index, double phaseAngle_deg, double ringTilt_deg) {
    TLimbModel model;
    model.PhaseAngle_deg = phaseAngle_deg;
    const double sinB = std::abs(std::sin(ringTilt_deg * double(DegreesToRadians)));
    const double cosB = std::cos(ringTilt_deg * double(DegreesToRadians));
    switch (target_index) {
    case MercuryTarget:
    case MarsTarget:
        model.BareSurface = true;
        break;
    case JupiterTarget:
        model.AxisRatio = JupiterPolarOverEquator;
        break;
    case SaturnGlobeTarget:
        model.AxisRatio = std::hypot(SaturnPolarOverEquator * cosB, sinB);
        model.RingOuterRatio = RingOuterEdge_km / SaturnEquator_km;
        model.RingInnerRatio = RingInnerEdge_km / SaturnEquator_km;
        model.RingAxisRatio = sinB;
        break;
    case SaturnRingsTarget:
        model.Outline = TLimbOutline::Rings;
        model.AxisRatio = sinB;
        model.RingOuterRatio = RingOuterEdge_km / SaturnEquator_km;
        break;
    default:
        break;
    }
    return model;
}

double FittedApparentDiameter(int target_index, double readoutDiameter_arcsec) {
    if (target_index == SaturnRingsTarget) {
        return readoutDiameter_arcsec * RingOuterEdge_km / ReadoutRingRadius_km;
    }
    if (target_index == VenusTarget) {
        return readoutDiameter_arcsec * VenusCloudTop_km / VenusSurface_km;
    }
    return readoutDiameter_arcsec;
}

double EphemerisRelativeError(int target_index) {
    return target_index >= 0 && target_index < TargetCount ? EphemerisErrors[target_index]
                                                           : EphemerisErrors[SunTarget];
}

std::optional<TPreciseFocalLength> PreciseFocalLength(const TLimbFit& fit,
                                                      double apparentDiameter_arcsec,
                                                      double ephemerisRelativeError,
                                                      double pixelSize_um, double aperture_mm) {
    if (!Positive(fit.Diameter_px) || !Positive(apparentDiameter_arcsec) ||
        !Positive(pixelSize_um) || !Positive(aperture_mm) || !(fit.DiameterError_px >= 0) ||
        !(ephemerisRelativeError >= 0)) {
        return std::nullopt;
    }
    TPreciseFocalLength result;
    const double diameter_mm = fit.Diameter_px * pixelSize_um * MillimetresPerMicrometre;
    result.FocalLength_mm = diameter_mm * double(ArcsecondsPerRadian) / apparentDiameter_arcsec;
    const double relative =
        std::hypot(fit.DiameterError_px / fit.Diameter_px, ephemerisRelativeError);
    result.FocalLengthError_mm = result.FocalLength_mm * relative;
    result.FocalRatio = result.FocalLength_mm / aperture_mm;
    result.Scale_arcsecPerPixel = apparentDiameter_arcsec / fit.Diameter_px;
    return result;
}

std::string PreciseFocalLengthText(const TPreciseFocalLength& result) {
    return Format("precise FL = %d \u00b1 %d mm (F/%.1f), %.4f\"/px",
                  {static_cast<long long>(std::llround(result.FocalLength_mm)),
                   std::max(LeastShownError_mm, std::llround(result.FocalLengthError_mm)),
                   static_cast<long double>(result.FocalRatio),
                   static_cast<long double>(result.Scale_arcsecPerPixel)});
}
