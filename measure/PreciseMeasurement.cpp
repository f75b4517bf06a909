#include "measure/PreciseMeasurement.h"

#include "astro/AstroAngleUnit.h"
#include "astro/AstropyUnit.h"
#include "astro/OrvalisError.h"
#include "imaging/LimbFit.h"

#include <QPainter>

#include <cmath>
#include <memory>

namespace {

constexpr int SunPlanetNumber = 0;
constexpr int SaturnPlanetNumber = 6;
constexpr double ArcsecPerDegree = 3600;
constexpr double MillisecondsPerSecond = 1000;
// The ephemeris's bodies follow the window's list, so that a target index converts directly.
static_assert(EphemerisBodyCount == TargetCount);
// Saturn's ring plane as the body model's magnitude uses it (degrees, per day).
constexpr long double RingInclination_deg = 28.06L;
constexpr long double RingNodeAtDay0_deg = 169.51L;
constexpr long double RingNodeRate_degPerDay = 0.0000382L;
const QColor FittedLimbColour(255, 128, 0);

// B = arcsin(sin b cos i - cos b sin i sin(l - N)), l and b Saturn's geocentric ecliptic
// longitude and latitude: the rings' opening towards the Earth.
double RingTilt_deg(const TPlanets& saturn, long double day) {
    const TCartesianCoordinates g = saturn.GeocentricCoordinates(day);
    const long double longitude = Wrap360(ArcTan2Deg(g.y, g.x));
    const long double latitude = ArcTan2Deg(g.z, std::sqrt(g.x * g.x + g.y * g.y));
    const long double node = RingNodeAtDay0_deg + RingNodeRate_degPerDay * day;
    const long double sinB =
        SinDeg(latitude) * CosDeg(RingInclination_deg) -
        CosDeg(latitude) * SinDeg(RingInclination_deg) * SinDeg(longitude - node);
    return double(std::asin(sinB) * 180 / 3.14159265358979323846L);
}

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
        result.RingTilt_deg = RingTilt_deg(*body, instant.Day);
    }
    const TDateTimeFields& ut = instant.UT;
    const TUtcInstant utc{ut.Year, ut.Month,  ut.Day,
                          ut.Hour, ut.Minute, ut.Second + ut.Millisecond / MillisecondsPerSecond};
    result.Apparent = PreciseApparentSize(static_cast<TEphemerisBody>(target_index),
                                          TimeScalesFromUtc(utc), observer);
    return result;
}

std::optional<TLimbFit> FitTargetLimb(const cv::Mat& decoded, int target_index,
                                      const TPreciseEphemeris& ephemeris) {
    return FitLimb(decoded,
                   LimbModelFor(target_index, ephemeris.PhaseAngle_deg, ephemeris.RingTilt_deg));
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
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(FittedLimbColour, 1));
    painter.setBrush(Qt::NoBrush);
    // Pixel centres are at whole numbers in the fit, at half numbers for the painter.
    painter.translate(fit.CenterX + 0.5, fit.CenterY + 0.5);
    painter.rotate(fit.Angle_deg);
    const double a = fit.Diameter_px / 2;
    painter.drawEllipse(QPointF(0, 0), a, a * fit.AxisRatio);
}
