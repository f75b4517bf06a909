#include "workflow/PreciseMeasurement.h"

#include "astro/AngleConstants.h"
#include "astro/AstronomyUnit.h"
#include "astro/AstropyUnit.h"
#include "astro/OrvalisError.h"
#include "measure/PictureMarks.h"

#include <cmath>
#include <memory>

namespace {

constexpr int SunPlanetNumber = 0;
constexpr int SaturnPlanetNumber = 6;
constexpr double ArcsecPerDegree = 3600;
constexpr double MillisecondsPerSecond = 1000;
// The ephemeris's bodies follow the window's list, so that a target index converts directly.
static_assert(EphemerisBodyCount == TargetCount);

} // namespace

TPreciseEphemeris PreciseEphemeris(int target_index, const TReadoutInstant& instant,
                                   const TObserverPlace& observer) {
    if (target_index < 0 || target_index >= TargetCount) {
        throw OrvalisError("Target index " + std::to_string(target_index) + " is out of range");
    }
    const TTarget& target = Targets()[std::size_t(target_index)];
    const std::unique_ptr<TPlanets> body = target.CreateBody();
    TPreciseEphemeris result;
    result.ReadoutDiameter_arcsec =
        double(target.AngularDiameterDeg(*body, instant.Day) * ArcsecPerDegree);
    if (target.PlanetNumber != SunPlanetNumber) {
        TPhysicalEphemeris physical;
        const TDateTimeFields& ut = instant.UT;
        PhysicalEphemeris(target.PlanetNumber, ut.Year, ut.Month, ut.Day, ut.Hour, ut.Minute,
                          physical);
        result.PhaseAngle_deg = double(physical.PhaseAngle);
    }
    if (target.PlanetNumber == SaturnPlanetNumber) {
        result.RingTilt_deg =
            double(SaturnRingTiltRad(body->GeocentricCoordinates(instant.Day), instant.Day) *
                   RadiansToDegrees);
    }
    const TDateTimeFields& ut = instant.UT;
    const TUtcInstant utc{ut.Year, ut.Month,  ut.Day,
                          ut.Hour, ut.Minute, ut.Second + ut.Millisecond / MillisecondsPerSecond};
    result.Apparent = PreciseApparentSize(static_cast<TEphemerisBody>(target_index),
                                          TimeScalesFromUtc(utc), observer);
    return result;
}

std::optional<TPreciseFocalLength> PreciseResult(const TLimbFit& fit, int /*target_index*/,
                                                 const TPreciseEphemeris& ephemeris,
                                                 double pixelSize_um, double aperture_mm) {
    std::optional<TPreciseFocalLength> result =
        PreciseFocalLength(fit, ephemeris.Apparent.EquatorialDiameter_arcsec,
                           ephemeris.Apparent.DiameterUncertainty, pixelSize_um, aperture_mm);
    if (result) {
        result->EphemerisInsideRange = ephemeris.Apparent.InsideRange;
    }
    return result;
}

void DrawFittedLimb(QImage& picture, const TLimbFit& fit) {
    TCanvas canvas(picture);
    DrawFittedLimbOutline(canvas, fit);
}
