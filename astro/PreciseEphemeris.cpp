#include "astro/PreciseEphemeris.h"

#include "astro/OrvalisError.h"
#include "astro/SaturnRings.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

constexpr double MetresPerKilometre = 1000;
constexpr double KilometresPerAu = ERFA_DAU / MetresPerKilometre;
constexpr double LightDay_au = ERFA_CMPS * ERFA_DAYSEC / ERFA_DAU;
constexpr int LightTimeIterations = 4; // converged below a millimetre for Saturn
constexpr int Plan94AccurateFrom = 1800;
constexpr int Plan94AccurateUntil = 2050;
constexpr double OutsideAccuracyFactor = 1.5; // eraPlan94's "no worse than 1.5 times"
constexpr double EarthPositionRms_km = 3.7;   // eraEpv00 heliocentric against DE405, 1900-2100

struct TBodyData {
    int Plan94Number; // 0 for the Sun
    double EquatorialRadius_km;
    double PolarRadius_km;
    double RadiusUncertainty; // relative, one standard error
    double PositionRms_km;    // eraPlan94 against DE200, 1960-2025 (0: the Sun)
    double PoleRa_deg, PoleRaRate_degPerCentury, PoleDec_deg, PoleDecRate_degPerCentury;
};

// Radii: IAU WGCCRE 2015 (Archinal et al. 2018, Celest. Mech. Dyn. Astr. 130, 22) except:
// the Sun's visible limb, 696 342 km (Emilio et al. 2012, ApJ 750, 135), doubted by its 0.092 %
// above the photospheric 695 700 km of IAU 2015 B3; Venus's cloud tops about 70 km above
// 6051.8 km (Titov et al. 2018, Space Sci. Rev. 214, 126), +-10 km; Jupiter's and Saturn's
// limbs a picture shows above the 1-bar radii, +-30 km; Mars's flattening, which a round fit
// averages, 0.17 %; Saturn's globe and the A ring's outer edge from astro/SaturnRings.h, the
// edge's Janus 7:6 resonance lobes moving it about +-15 km. Poles: IAU WGCCRE 2009 (Archinal et
// al. 2011, Celest. Mech. Dyn. Astr. 109, 101), their secular terms only.
constexpr std::array<TBodyData, EphemerisBodyCount> Bodies = {{
    {0, 696342, 696342, 0.00092, 0, 286.13, 0, 63.87, 0},
    {1, 2440.53, 2440.53, 0.04 / 2440.53, 334, 281.0097, -0.0328, 61.4143, -0.0049},
    {2, 6122, 6122, 10.0 / 6122, 1060, 272.76, 0, 67.16, 0},
    {4, 3396.19, 3376.20, 0.0017, 7690, 317.68143, -0.1061, 52.88650, -0.0609},
    {5, 71492, 66854, 30.0 / 71492, 71700, 268.056595, -0.006499, 64.495303, 0.002413},
    {6, SaturnEquatorialRadius_km, SaturnPolarRadius_km, 30.0 / SaturnEquatorialRadius_km, 199000,
     40.589, -0.036, 83.537, -0.004},
    {6, ARingOuter_km, ARingOuter_km, 15.0 / ARingOuter_km, 199000, 40.589, -0.036, 83.537, -0.004},
}};

using TVector = std::array<double, 3>;

TVector Minus(const TVector& a, const TVector& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double Length(const TVector& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The body's barycentric position (au, ICRS) at TT `tt1 + tt2`; ERFA's status in `status`.
TVector BarycentricPosition(const TBodyData& body, double tt1, double tt2, int& status) {
    double earthHelio[2][3], earthBary[2][3];
    status = eraEpv00(tt1, tt2, earthHelio, earthBary);
    TVector position;
    for (int i = 0; i < 3; ++i) {
        position[i] = earthBary[0][i] - earthHelio[0][i]; // the Sun
    }
    if (body.Plan94Number != 0) {
        double planet[2][3];
        status = std::max(status, eraPlan94(tt1, tt2, body.Plan94Number, planet));
        for (int i = 0; i < 3; ++i) {
            position[i] += planet[0][i];
        }
    }
    return position;
}

// The observer's barycentric position (au, ICRS): the Earth's plus the place on the ellipsoid
// turned from the terrestrial frame with the Earth's orientation (IAU 2006/2000A, no polar
// motion).
TVector ObserverPosition(const TTimeScales& when, const std::optional<TObserverPlace>& place) {
    double earthHelio[2][3], earthBary[2][3];
    eraEpv00(when.TT1, when.TT2, earthHelio, earthBary);
    TVector position{earthBary[0][0], earthBary[0][1], earthBary[0][2]};
    if (place) {
        double terrestrial_m[3], celestial_m[3], celestialToTerrestrial[3][3];
        eraGd2gc(ERFA_WGS84, place->Longitude_deg * ERFA_DD2R, place->Latitude_deg * ERFA_DD2R, 0,
                 terrestrial_m);
        eraC2t06a(when.TT1, when.TT2, when.UT11, when.UT12, 0, 0, celestialToTerrestrial);
        eraTrxp(celestialToTerrestrial, terrestrial_m, celestial_m);
        for (int i = 0; i < 3; ++i) {
            position[i] += celestial_m[i] / ERFA_DAU;
        }
    }
    return position;
}

// sin of the observer's latitude above the body's equator, from the body's direction `toBody`.
double SinSubObserverLatitude(const TBodyData& body, const TVector& toBody, double centuries) {
    const double ra = (body.PoleRa_deg + body.PoleRaRate_degPerCentury * centuries) * ERFA_DD2R;
    const double dec = (body.PoleDec_deg + body.PoleDecRate_degPerCentury * centuries) * ERFA_DD2R;
    const TVector pole{std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    return -(pole[0] * toBody[0] + pole[1] * toBody[1] + pole[2] * toBody[2]) / Length(toBody);
}

double DiameterOfRadius_arcsec(double radius_km, double distance_km) {
    return 2 * std::asin(radius_km / distance_km) * ERFA_DR2AS;
}

double DistanceUncertainty(const TBodyData& body, double year, double distance_km) {
    const bool series = year >= Plan94AccurateFrom && year <= Plan94AccurateUntil;
    const double planet_km = body.PositionRms_km * (series ? 1 : OutsideAccuracyFactor);
    return std::hypot(planet_km, EarthPositionRms_km) / distance_km;
}

// Where the body was, seen from `from`, when the light now arriving left it.
struct TRetardedPlace {
    TVector ToBody; // au
    double LightTime_days = 0;
    bool InsideRange = false; // ERFA's series without their date warnings
};

TRetardedPlace RetardedPlace(const TBodyData& body, const TTimeScales& when, const TVector& from) {
    TRetardedPlace place;
    int status = 0;
    for (int i = 0; i < LightTimeIterations; ++i) {
        place.ToBody = Minus(
            BarycentricPosition(body, when.TT1, when.TT2 - place.LightTime_days, status), from);
        place.LightTime_days = Length(place.ToBody) / LightDay_au;
    }
    place.InsideRange = status == 0;
    return place;
}

const TBodyData& BodyData(TEphemerisBody body) {
    const int index = static_cast<int>(body);
    if (index < 0 || index >= EphemerisBodyCount) {
        throw OrvalisError("No ephemeris for body " + std::to_string(index));
    }
    return Bodies[std::size_t(index)];
}

} // namespace

double VisibleLimbRadius_km(TEphemerisBody body) {
    return BodyData(body).EquatorialRadius_km;
}

TApparentSize PreciseApparentSize(TEphemerisBody body, const TTimeScales& when,
                                  const std::optional<TObserverPlace>& observer) {
    const TBodyData& data = BodyData(body);
    const TVector from = ObserverPosition(when, observer);
    int status = 0;
    TApparentSize size;
    size.GeometricDistance_km =
        Length(Minus(BarycentricPosition(data, when.TT1, when.TT2, status), from)) *
        KilometresPerAu;
    const TRetardedPlace place = RetardedPlace(data, when, from);
    const TVector& toBody = place.ToBody;
    size.InsideRange = place.InsideRange;
    size.Distance_km = Length(toBody) * KilometresPerAu;
    size.LightTime_s = place.LightTime_days * ERFA_DAYSEC;
    size.EquatorialRadius_km = data.EquatorialRadius_km;
    const double centuries = ((when.TT1 - ERFA_DJ00) + when.TT2) / ERFA_DJC;
    const double sinD = SinSubObserverLatitude(data, toBody, centuries);
    size.PolarRadius_km = body == TEphemerisBody::SaturnRings
                              ? data.EquatorialRadius_km * std::abs(sinD)
                              : std::hypot(data.PolarRadius_km * std::sqrt(1 - sinD * sinD),
                                           data.EquatorialRadius_km * sinD);
    size.EquatorialDiameter_arcsec =
        DiameterOfRadius_arcsec(size.EquatorialRadius_km, size.Distance_km);
    size.PolarDiameter_arcsec = DiameterOfRadius_arcsec(size.PolarRadius_km, size.Distance_km);
    size.DistanceUncertainty = DistanceUncertainty(data, 2000 + centuries * 100, size.Distance_km);
    size.RadiusUncertainty = data.RadiusUncertainty;
    size.DiameterUncertainty = std::hypot(size.DistanceUncertainty, size.RadiusUncertainty);
    return size;
}
