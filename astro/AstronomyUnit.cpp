#include "astro/AstronomyUnit.h"

#include "astro/AngleConstants.h"
#include "astro/OrvalisError.h"

#include <cmath>

// The mean elements, magnitudes and perturbations follow P. Schlyter, "How to compute
// planetary positions" (day 0 = 1999-12-31 00:00), whose day number the model uses.

struct TBodyConstants {
    const char* Name;
    long double N0, Nc, i0, ic, w0, wc, a0, ac, e0, ec, M0, Mc;
    long double magBase, magPhaseFactor, magNonlinearFactor, magNonlinearExponent;
    long double EquatorialRadiusInMeters, PolarRadiusInMeters;
};

namespace {

constexpr long double MetresPerAU = 1.4959787e11L;
constexpr long double MetresPerKilometre = 1000;
constexpr long double HorizonLiftRefraction = -0.1L; // any negative value selects the 34' lift

// Obliquity of the ecliptic, degrees, for T in Julian centuries from J2000.
constexpr long double ObliquityAtJ2000Deg = 23.4392911L;
constexpr long double ObliquityT1Arcsec = 46.815L;
constexpr long double ObliquityT2Arcsec = 0.00059L;
constexpr long double ObliquityT3Arcsec = 0.001813L;

constexpr long double EarthRadiiPerAU = 23454.779920164812939L; // 149597870 km / 6378.14 km
constexpr long double OneArcsecInRadians = 0.000004848136811095359936L;
constexpr long double ParallaxAuxiliaryZeroDeg = 1e-6L;
constexpr long double DegreesPerHour = 15;

long double ObliquityDeg(long double day) {
    const long double t = JulianCenturies(day);
    return ObliquityAtJ2000Deg -
           (ObliquityT1Arcsec * t - ObliquityT2Arcsec * t * t + ObliquityT3Arcsec * t * t * t) /
               3600;
}

// Geocentric ecliptic vector (AU) to right ascension (HOURS), declination and distance.
TSphericalCoordinates EclipticToEquatorialOfDate(const TCartesianCoordinates& g, long double day) {
    const long double obliquity = ObliquityDeg(day);
    const long double ye = g.y * CosDeg(obliquity) - g.z * SinDeg(obliquity);
    const long double ze = g.y * SinDeg(obliquity) + g.z * CosDeg(obliquity);
    TSphericalCoordinates equatorial = CartesianToSpherical(g.x, ye, ze);
    equatorial.longitude /= DegreesPerHour;
    return equatorial;
}

// The hour angle (hours, not reduced) used by the parallax correction: sidereal time from
// the Sun's mean longitude, not GreenwichSiderealTime.
long double ParallaxHourAngle(long double ra_hours, long double east_longitude_deg,
                              long double day) {
    const long double sidereal_0h = (SunMeanLongitude(day) + 180) / DegreesPerHour;
    const long double ut_hours = (day - std::floor(day)) * 24;
    return sidereal_0h + ut_hours + east_longitude_deg / DegreesPerHour - ra_hours;
}

// Moves a geocentric equatorial position to the observer at `location` (low-precision
// diurnal parallax with the auxiliary angle g'); bodies beyond ~8.794 AU (parallax under
// 1") are returned unchanged.
TSphericalCoordinates CorrectForParallax(const TSphericalCoordinates& geocentric,
                                         const TSphericalCoordinates& location, long double day) {
    const long double ra = geocentric.longitude, dec = geocentric.latitude;
    const long double sin_parallax = 1 / (EarthRadiiPerAU * geocentric.radius);
    if (sin_parallax < OneArcsecInRadians)
        return geocentric;
    const long double parallax = std::asin(sin_parallax);
    const long double lat = GeocentricLatitude(location.latitude);
    const long double rho = GeocentricRadius(location.latitude);
    const long double hour_angle = ParallaxHourAngle(ra, location.longitude, day);
    const long double auxiliary = std::atan(TanDeg(lat) / CosHours(hour_angle)) * RadiansToDegrees;
    TSphericalCoordinates topocentric = geocentric;
    topocentric.longitude =
        ra - parallax * RadiansToHours * rho * CosDeg(lat) * SinHours(hour_angle) / CosDeg(dec);
    if (std::fabs(auxiliary) < ParallaxAuxiliaryZeroDeg)
        topocentric.latitude =
            dec - parallax * RadiansToDegrees * rho * SinDeg(-dec) * CosHours(hour_angle);
    else
        topocentric.latitude = dec - parallax * RadiansToDegrees * rho * SinDeg(lat) *
                                         SinDeg(auxiliary - dec) / SinDeg(auxiliary);
    return topocentric;
}

} // namespace

TPlanets::TPlanets() = default;

void TPlanets::AssignConstants(const TBodyConstants& constants) {
    FName = constants.Name;
    N0 = constants.N0, Nc = constants.Nc, i0 = constants.i0, ic = constants.ic;
    w0 = constants.w0, wc = constants.wc, a0 = constants.a0, ac = constants.ac;
    e0 = constants.e0, ec = constants.ec, M0 = constants.M0, Mc = constants.Mc;
    magBase = constants.magBase;
    magPhaseFactor = constants.magPhaseFactor;
    magNonlinearFactor = constants.magNonlinearFactor;
    magNonlinearExponent = constants.magNonlinearExponent;
    FEquatorialRadiusInMeters = constants.EquatorialRadiusInMeters;
    FPolarRadiusInMeters = constants.PolarRadiusInMeters;
}

// Heliocentric ecliptic position of date, AU, at `day`: Kepler's equation on the mean
// elements, rotated by node, inclination and perihelion, then passed through Perturb.
TCartesianCoordinates TPlanets::EclipticCartesianCoordinates(long double day) const {
    const long double a = a0 + ac * day;
    const long double e = e0 + ec * day;
    const long double anomaly = EccentricAnomaly(MeanAnomaly(day), e);
    const long double xv = a * (CosDeg(anomaly) - e);
    const long double yv = a * std::sqrt(1 - e * e) * SinDeg(anomaly);
    const long double radius = std::sqrt(xv * xv + yv * yv);
    const long double u = ArcTan2Deg(yv, xv) + Perihelion(day);
    const long double node = NodeLongitude(day);
    const long double inclination = i0 + ic * day;
    const long double xh =
        radius * (CosDeg(node) * CosDeg(u) - SinDeg(node) * SinDeg(u) * CosDeg(inclination));
    const long double yh =
        radius * (SinDeg(node) * CosDeg(u) + CosDeg(node) * SinDeg(u) * CosDeg(inclination));
    const long double zh = radius * SinDeg(u) * SinDeg(inclination);
    return Perturb(xh, yh, zh, day);
}

// Heliocentric ecliptic longitude 0..360, latitude (degrees) and distance (AU).
TSphericalCoordinates TPlanets::EclipticAngularCoordinates(long double day) const {
    const TCartesianCoordinates c = EclipticCartesianCoordinates(day);
    return CartesianToSpherical(c.x, c.y, c.z);
}

// The Earth-Sun distance in AU; the planets replace it by their own distance.
long double TPlanets::DistanceFromEarth(long double day) const {
    return VectorLength(EarthHeliocentricCoordinates(day));
}

// Heliocentric distance in AU.
long double TPlanets::DistanceFromSun(long double day) const {
    return VectorLength(EclipticCartesianCoordinates(day));
}

// Visual magnitude: 5 log10(r R) + magBase + magPhaseFactor FV, plus
// magNonlinearFactor FV^magNonlinearExponent when the exponent is positive (FV in degrees).
long double TPlanets::VisualMagnitude(long double day) const {
    const long double earth_distance = DistanceFromEarth(day);
    const long double sun_distance = DistanceFromSun(day);
    const long double phase_angle = SunEarthPhaseAngle(day);
    long double magnitude =
        5 * std::log10(sun_distance * earth_distance) + magBase + magPhaseFactor * phase_angle;
    if (magNonlinearExponent > 0)
        magnitude += magNonlinearFactor * std::pow(phase_angle, magNonlinearExponent);
    return magnitude;
}

// Geocentric ecliptic position of date, AU.
TCartesianCoordinates TPlanets::GeocentricCoordinates(long double day) const {
    return SubtractVectors(EclipticCartesianCoordinates(day), EarthHeliocentricCoordinates(day));
}

// Topocentric right ascension (HOURS), declination and distance for `location`.
TSphericalCoordinates TPlanets::EquatorialCoordinates(long double day,
                                                      const TSphericalCoordinates& location) const {
    return TopocentricEquatorialCoordinates(location, day);
}

// Altitude (with the 34' horizon lift) and azimuth for the observer at `location`.
TAltAz TPlanets::HorizontalCoordinates(long double day,
                                       const TSphericalCoordinates& location) const {
    return EquatorialToHorizontal(EquatorialCoordinates(day, location), location, day,
                                  HorizonLiftRefraction);
}

// No perturbation terms (degrees) in the base model.
long double TPlanets::PerturbEclipticLatitude(long double) const {
    return 0;
}

long double TPlanets::PerturbEclipticLongitude(long double) const {
    return 0;
}

// Mean anomaly, node longitude, argument of perihelion: degrees, linear in `day`, not reduced.
long double TPlanets::MeanAnomaly(long double day) const {
    return M0 + Mc * day;
}

long double TPlanets::NodeLongitude(long double day) const {
    return N0 + Nc * day;
}

long double TPlanets::Perihelion(long double day) const {
    return w0 + wc * day;
}

// The unperturbed heliocentric position, unchanged.
TCartesianCoordinates TPlanets::Perturb(long double xh, long double yh, long double zh,
                                        long double) const {
    return MakeCartesian(xh, yh, zh);
}

// Angle at the body between the Sun and the Earth, degrees 0..180.
long double TPlanets::SunEarthPhaseAngle(long double day) const {
    return AngleBetweenVectors(EclipticCartesianCoordinates(day), GeocentricCoordinates(day));
}

// Elongation: angle at the Earth between the Sun and the body, degrees 0..180.
long double TPlanets::AngleWithSunInDegrees(long double day) const {
    return AngleBetweenVectors(SunGeocentricCoordinates(day), GeocentricCoordinates(day));
}

// Apparent equatorial diameter in DEGREES (small-angle: diameter over distance).
long double TPlanets::EquatorialAngularDiameter(long double day) const {
    return AngularDiameterOfRadius(FEquatorialRadiusInMeters, day);
}

// Right ascension (HOURS, not reduced), declination (degrees) and geocentric distance (AU)
// of the body for the observer at `location` (east longitude, latitude in degrees).
TSphericalCoordinates
TPlanets::TopocentricEquatorialCoordinates(const TSphericalCoordinates& location,
                                           long double day) const {
    const TSphericalCoordinates geocentric =
        EclipticToEquatorialOfDate(GeocentricCoordinates(day), day);
    return CorrectForParallax(geocentric, location, day);
}

// Length of the geocentric vector (AU), through the virtual slot.
long double TPlanets::GeometricDistanceFromEarth(long double day) const {
    return VectorLength(GeocentricCoordinates(day));
}

// Heliocentric (xh, yh, zh) with the object's longitude and latitude terms (degrees) added;
// the radius vector is kept.
TCartesianCoordinates TPlanets::PerturbedPosition(long double xh, long double yh, long double zh,
                                                  long double day) const {
    const long double longitude = ArcTan2Deg(yh, xh) + PerturbEclipticLongitude(day);
    const long double latitude =
        ArcTan2Deg(zh, std::sqrt(xh * xh + yh * yh)) + PerturbEclipticLatitude(day);
    const long double radius = std::sqrt(xh * xh + yh * yh + zh * zh);
    return MakeCartesian(radius * CosDeg(longitude) * CosDeg(latitude),
                         radius * SinDeg(longitude) * CosDeg(latitude), radius * SinDeg(latitude));
}

// (2 radius / distance) as an angle in degrees, radius in metres, distance DistanceFromEarth.
long double TPlanets::AngularDiameterOfRadius(long double radius_m, long double day) const {
    return (2 * radius_m / MetresPerKilometre) /
           (DistanceFromEarth(day) * MetresPerAU / MetresPerKilometre) * RadiansToDegrees;
}

// The body classes.

namespace {

// clang-format off
// Name, N0, Nc, i0, ic, w0, wc, a0, ac, e0, ec, M0, Mc (deg, AU, per day);
// magBase, magPhaseFactor, magNonlinearFactor, magNonlinearExponent; radii in metres.
constexpr TBodyConstants SunConstants{
    "Sun", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 696342000, 0};
constexpr TBodyConstants MercuryConstants{
    "Mercury", 48.3313L, 0.0000324587L, 7.0047L, 0.00000005L, 29.1241L, 0.0000101444L,
    0.387098L, 0, 0.205635L, 0.000000000559L, 168.6562L, 4.0923344368L,
    -0.36L, 0.027L, 2.2e-13L, 6, 2440000, 0};
constexpr TBodyConstants VenusConstants{
    "Venus", 76.6799L, 0.000024659L, 3.3946L, 0.0000000275L, 54.891L, 0.0000138374L,
    0.72333L, 0, 0.006773L, -0.000000001302L, 48.0052L, 1.6021302244L,
    -4.34L, 0.013L, 0.00000042L, 3, 6052000, 0};
constexpr TBodyConstants MarsConstants{
    "Mars", 49.5574L, 0.0000211081L, 1.8497L, -0.0000000178L, 286.5016L, 0.0000292961L,
    1.523688L, 0, 0.093405L, 0.000000002516L, 18.6021L, 0.5240207766L,
    -1.51L, 0.016L, 0, 0, 3396000, 3376000};
constexpr TBodyConstants JupiterConstants{
    "Jupiter", 100.4542L, 0.0000276854L, 1.303L, -0.0000001557L, 273.8777L, 0.0000164505L,
    5.20256L, 0, 0.048498L, 0.000000004469L, JupiterMeanAnomalyAtDay0, JupiterMeanMotion,
    -9.25L, 0.014L, 0, 0, 71492000, 66854000};
constexpr TBodyConstants SaturnConstants{
    "Saturn", 113.6634L, 0.000023898L, 2.4886L, -0.0000001081L, 339.3939L, 0.0000297661L,
    9.55475L, 0, 0.055546L, -0.000000009499L, SaturnMeanAnomalyAtDay0, SaturnMeanMotion,
    -9, 0.044L, 0, 0, 60268000, 54364000};
constexpr TBodyConstants UranusConstants{
    "Uranus", 74.0005L, 0.000013978L, 0.7733L, 0.000000019L, 96.6612L, 0.000030565L,
    19.18171L, -0.0000000155L, 0.047318L, 0.00000000745L, 142.5905L, 0.011725806L,
    -7.15L, 0.001L, 0, 0, 0, 0};
constexpr TBodyConstants NeptuneConstants{
    "Neptune", 131.7806L, 0.000030173L, 1.77L, -0.000000255L, 272.8461L, -0.000006027L,
    30.05826L, 0.00000003313L, 0.008606L, 0.00000000215L, 260.2471L, 0.005995147L,
    -6.9L, 0.001L, 0, 0, 0, 0};
constexpr long double SaturnOuterRingRadiusInMeters = 140390000;

// One periodic term: coefficient (deg) times sin or cos of
// (mj Mj + ms Ms + mu Mu + phase), Mj, Ms of JupiterMeanAnomaly/SaturnMeanAnomaly and Mu
// the object's own mean anomaly, all in degrees.
struct PerturbationTerm {
    long double coefficient;
    bool cosine;
    int mj, ms, mu;
    long double phase_deg;
};

constexpr PerturbationTerm JupiterLongitudeTerms[] = {
    {-0.332L, false, 2, -5, 0, -67.6L}, {-0.056L, false, 2, -2, 0, 21},
    {0.042L, false, 3, -5, 0, 21},      {-0.036L, false, 1, -2, 0, 0},
    {0.022L, true, 1, -1, 0, 0},        {0.023L, false, 2, -3, 0, 52},
    {-0.016L, false, 1, -5, 0, -69}};
constexpr PerturbationTerm SaturnLongitudeTerms[] = {
    {0.812L, false, 2, -5, 0, -67.6L}, {-0.229L, true, 2, -4, 0, -2},
    {0.119L, false, 1, -2, 0, -3},     {0.046L, false, 2, -6, 0, -69},
    {0.014L, false, 1, -3, 0, 32}};
constexpr PerturbationTerm SaturnLatitudeTerms[] = {
    {-0.02L, true, 2, -4, 0, -2}, {0.018L, false, 2, -6, 0, -49}};
constexpr PerturbationTerm UranusLongitudeTerms[] = {
    {0.04L, false, 0, 1, -2, 6}, {0.035L, false, 0, 1, -3, 33}, {-0.015L, false, 1, 0, -1, 20}};
// clang-format on

constexpr long double SunMagnitudeAt1AU = -26.73L;

// Saturn's ring plane: inclination to the ecliptic and node (deg, deg/day); brightness term.
constexpr long double RingInclinationDeg = 28.06L;
constexpr long double RingNodeAtDay0Deg = 169.51L;
constexpr long double RingNodeRateDegPerDay = 0.0000382L;
constexpr long double RingLinearMagnitude = -2.6L;
constexpr long double RingQuadraticMagnitude = 1.2L;

// Sum of the terms in their order, in degrees.
template <std::size_t N>
long double SumTerms(const PerturbationTerm (&terms)[N], long double day, long double mu = 0) {
    const long double mj = JupiterMeanAnomaly(day), ms = SaturnMeanAnomaly(day);
    long double sum = 0;
    for (const PerturbationTerm& term : terms) {
        const long double argument = term.mj * mj + term.ms * ms + term.mu * mu + term.phase_deg;
        sum += term.coefficient * (term.cosine ? CosDeg(argument) : SinDeg(argument));
    }
    return sum;
}

// Brightness of Saturn's rings from the geocentric ecliptic position g (AU) at `day`:
// -2.6 |sin B| + 1.2 sin^2 B, B the tilt of the ring plane towards the Earth.
long double RingMagnitudeTerm(const TCartesianCoordinates& g, long double day) {
    const long double s = std::fabs(std::sin(SaturnRingTiltRad(g, day)));
    return RingLinearMagnitude * s + RingQuadraticMagnitude * s * s;
}

} // namespace

long double SaturnRingTiltRad(const TCartesianCoordinates& g, long double day) {
    const long double longitude = Wrap360(ArcTan2Deg(g.y, g.x));
    const long double latitude = ArcTan2Deg(g.z, std::sqrt(g.x * g.x + g.y * g.y));
    const long double node = RingNodeAtDay0Deg + RingNodeRateDegPerDay * day;
    return std::asin(SinDeg(latitude) * CosDeg(RingInclinationDeg) -
                     CosDeg(latitude) * SinDeg(RingInclinationDeg) * SinDeg(longitude - node));
}

TSun::TSun() {
    AssignConstants(SunConstants);
}

// The Sun is the origin of the heliocentric frame.
TCartesianCoordinates TSun::EclipticCartesianCoordinates(long double) const {
    return MakeCartesian(0, 0, 0);
}

TSphericalCoordinates TSun::EclipticAngularCoordinates(long double) const {
    return MakeSpherical(0, 0, 0);
}

// The Earth-Sun distance in AU, as the base computes it.
long double TSun::DistanceFromEarth(long double day) const {
    return VectorLength(EarthHeliocentricCoordinates(day));
}

long double TSun::DistanceFromSun(long double) const {
    return 0;
}

// 5 log10(Earth-Sun distance in AU) - 26.73.
long double TSun::VisualMagnitude(long double day) const {
    return 5 * std::log10(DistanceFromEarth(day)) + SunMagnitudeAt1AU;
}

// The base computations, with the Sun's zero heliocentric position (parallax included).
TCartesianCoordinates TSun::GeocentricCoordinates(long double day) const {
    return TPlanets::GeocentricCoordinates(day);
}

TSphericalCoordinates TSun::EquatorialCoordinates(long double day,
                                                  const TSphericalCoordinates& location) const {
    return TPlanets::EquatorialCoordinates(day, location);
}

TAltAz TSun::HorizontalCoordinates(long double day, const TSphericalCoordinates& location) const {
    return TPlanets::HorizontalCoordinates(day, location);
}

// Always throws: the Sun has no phase.
long double TSun::SunEarthPhaseAngle(long double) const {
    throw OrvalisError("Cannot calculate SunEarthPhaseAngle of the Sun");
}

// The Sun's elongation from itself: 0.
long double TSun::AngleWithSunInDegrees(long double) const {
    return 0;
}

// Each planet fills its constants and measures its distance from the Earth geometrically.
TMercury::TMercury() {
    AssignConstants(MercuryConstants);
}

long double TMercury::DistanceFromEarth(long double day) const {
    return GeometricDistanceFromEarth(day);
}

TVenus::TVenus() {
    AssignConstants(VenusConstants);
}

long double TVenus::DistanceFromEarth(long double day) const {
    return GeometricDistanceFromEarth(day);
}

TMars::TMars() {
    AssignConstants(MarsConstants);
}

long double TMars::DistanceFromEarth(long double day) const {
    return GeometricDistanceFromEarth(day);
}

TJupiter::TJupiter() {
    AssignConstants(JupiterConstants);
}

long double TJupiter::DistanceFromEarth(long double day) const {
    return GeometricDistanceFromEarth(day);
}

long double TJupiter::PerturbEclipticLatitude(long double) const {
    return 0;
}

// Periodic terms of Jupiter, Saturn and Uranus in degrees at day `d` (tables above).
long double TJupiter::PerturbEclipticLongitude(long double d) const {
    return SumTerms(JupiterLongitudeTerms, d);
}

TCartesianCoordinates TJupiter::Perturb(long double xh, long double yh, long double zh,
                                        long double day) const {
    return PerturbedPosition(xh, yh, zh, day);
}

TSaturn::TSaturn() {
    AssignConstants(SaturnConstants);
    FOuterRingRadiusInMeters = SaturnOuterRingRadiusInMeters;
}

long double TSaturn::DistanceFromEarth(long double day) const {
    return GeometricDistanceFromEarth(day);
}

// The planets' magnitude plus the brightness of the rings as tilted towards the Earth.
long double TSaturn::VisualMagnitude(long double day) const {
    const long double magnitude = TPlanets::VisualMagnitude(day);
    return magnitude + RingMagnitudeTerm(GeocentricCoordinates(day), day);
}

long double TSaturn::PerturbEclipticLatitude(long double d) const {
    return SumTerms(SaturnLatitudeTerms, d);
}

long double TSaturn::PerturbEclipticLongitude(long double d) const {
    return SumTerms(SaturnLongitudeTerms, d);
}

TCartesianCoordinates TSaturn::Perturb(long double xh, long double yh, long double zh,
                                       long double day) const {
    return PerturbedPosition(xh, yh, zh, day);
}

// Apparent diameter of the outer ring in DEGREES.
long double TSaturn::RingAngularDiameter(long double day) const {
    return AngularDiameterOfRadius(FOuterRingRadiusInMeters, day);
}

TUranus::TUranus() {
    AssignConstants(UranusConstants);
}

long double TUranus::DistanceFromEarth(long double day) const {
    return GeometricDistanceFromEarth(day);
}

long double TUranus::PerturbEclipticLatitude(long double) const {
    return 0;
}

// Uses Uranus's own mean anomaly with Jupiter's and Saturn's.
long double TUranus::PerturbEclipticLongitude(long double d) const {
    return SumTerms(UranusLongitudeTerms, d, MeanAnomaly(d));
}

TCartesianCoordinates TUranus::Perturb(long double xh, long double yh, long double zh,
                                       long double day) const {
    return PerturbedPosition(xh, yh, zh, day);
}

TNeptune::TNeptune() {
    AssignConstants(NeptuneConstants);
}

long double TNeptune::DistanceFromEarth(long double day) const {
    return GeometricDistanceFromEarth(day);
}
