#include "measure/PreciseFocalLength.h"

#include "astro/AngleConstants.h"
#include "astro/NumberFormat.h"
#include "astro/PreciseEphemeris.h"
#include "astro/SaturnRings.h"
#include "measure/Readout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double MillimetresPerMicrometre = 0.001;
// A standard error is never shown as 0 mm: below half a millimetre it shows as 1.
constexpr long long LeastShownError_mm = 1;

// Radii of the body model, km: Jupiter 71 492 x 66 854.
constexpr double JupiterPolarOverEquator = 66854.0 / 71492.0;
constexpr double SaturnPolarOverEquator = SaturnPolarRadius_km / SaturnEquatorialRadius_km;
constexpr double VenusSurface_km = 6052.0; // the readout's Venus

const double RingOuterEdge_km = VisibleLimbRadius_km(TEphemerisBody::SaturnRings);
const double VenusCloudTop_km = VisibleLimbRadius_km(TEphemerisBody::Venus);
constexpr char OutsideEphemerisText[] = " (date outside the ephemeris's 1900-2100)";

// A diameter closer to zero than this many standard errors is no measurement: the focal
// length could as well be nothing.
constexpr double LeastStandardErrorsFromZero = 3;
constexpr char TooUncertainWord[] = "too uncertain";

bool Positive(double value) {
    return std::isfinite(value) && value > 0;
}

} // namespace

TRingZones SaturnRingZones() {
    return {ARingInner_km / ARingOuter_km,
            BRingOuter_km / ARingOuter_km,
            BRingInner_km / ARingOuter_km,
            CRingInner_km / ARingOuter_km,
            SaturnEquatorialRadius_km / ARingOuter_km,
            SaturnPolarOverEquator};
}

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
        model.Banded = true;
        break;
    case SaturnGlobeTarget:
        model.AxisRatio = std::hypot(SaturnPolarOverEquator * cosB, sinB);
        model.RingOuterRatio = RingOuterEdge_km / SaturnEquatorialRadius_km;
        model.RingInnerRatio = CRingInner_km / SaturnEquatorialRadius_km;
        model.RingAxisRatio = sinB;
        model.RingZones = SaturnRingZones();
        model.Banded = true;
        break;
    case SaturnRingsTarget:
        model.Outline = TLimbOutline::Rings;
        model.AxisRatio = sinB;
        model.RingOuterRatio = RingOuterEdge_km / SaturnEquatorialRadius_km;
        model.RingZones = SaturnRingZones();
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

std::string UnmeasurableFitWord(const TLimbFit& fit) {
    const bool clear_of_zero = fit.Diameter_px > LeastStandardErrorsFromZero * fit.DiameterError_px;
    return clear_of_zero ? std::string() : std::string(TooUncertainWord);
}

std::optional<TPreciseFocalLength> PreciseFocalLength(const TLimbFit& fit,
                                                      double apparentDiameter_arcsec,
                                                      double ephemerisRelativeError,
                                                      double pixelSize_um, double aperture_mm) {
    if (!UnmeasurableFitWord(fit).empty() || !Positive(fit.Diameter_px) ||
        !Positive(apparentDiameter_arcsec) || !Positive(pixelSize_um) || !Positive(aperture_mm) ||
        !(fit.DiameterError_px >= 0) || !(ephemerisRelativeError >= 0)) {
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
                   static_cast<long double>(result.Scale_arcsecPerPixel)}) +
           (result.EphemerisInsideRange ? "" : OutsideEphemerisText);
}
