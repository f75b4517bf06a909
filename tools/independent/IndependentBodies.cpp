#include "tools/independent/IndependentScenes.h"

#include "tools/independent/RingSystem.h"
#include "tools/independent/SceneDraws.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180;
constexpr double ArcsecPerRadian = 206264.806;
constexpr double KilometresPerAu = 1.495978707e8;
// Mean radii, km (IAU WGCCRE 2015, Archinal et al. 2018, Celest. Mech. Dyn. Astr. 130, 22).
constexpr double MercuryRadius_km = 2440.53;
constexpr double VenusRadius_km = 6051.8;
constexpr double MarsEquatorialRadius_km = 3396.19;
constexpr double MarsPolarRadius_km = 3376.20;
// Orbits' semi-major axes, AU; Mars between its perihelion and aphelion.
constexpr double MercuryOrbit_au = 0.387;
constexpr double VenusOrbit_au = 0.723;
constexpr double MarsPerihelion_au = 1.381;
constexpr double MarsAphelion_au = 1.666;
// The Sun's apparent diameter over a year, arc seconds (Earth at perihelion, at aphelion).
constexpr double SunDiameterLow_arcsec = 1887;
constexpr double SunDiameterHigh_arcsec = 1952;
constexpr double SunPoleTiltMax_deg = 7.25; // the solar equator's inclination to the ecliptic
constexpr double JupiterTiltMax_deg = 3.5;  // the Earth's jovicentric latitude reaches this
// The giants' apparent equatorial diameters from conjunction to opposition, their largest phase
// angles from the Earth, and the rings' widest opening (Saturn's obliquity to its orbit).
constexpr double JupiterDiameterLow_arcsec = 31;
constexpr double JupiterDiameterHigh_arcsec = 50;
constexpr double JupiterPhaseMax_deg = 11.5;
constexpr double SaturnDiameterLow_arcsec = 15;
constexpr double SaturnDiameterHigh_arcsec = 20.5;
constexpr double SaturnPhaseMax_deg = 6.3;
constexpr double SaturnOpeningMax_deg = 27;
constexpr double RingRedness = 0.7; // the rings' brightness as the wavelength to this power
// The image scales of amateur pictures, arc seconds per pixel.
constexpr double PlanetScaleLow = 0.05;
constexpr double PlanetScaleHigh = 0.6;

// Mercury's Hapke parameters by wavelength from its disk-resolved images (A&A 2006,
// doi 10.1051/0004-6361:20065850, table 1; Warell 2004's model as the start): w, b, c, h, B0,
// mean slope 20 degrees.
struct TAlbedoRow {
    double Wavelength_nm, Albedo;
};
constexpr TAlbedoRow MercuryAlbedo[] = {{447, 0.14}, {554, 0.18}, {650, 0.22},
                                        {753, 0.26}, {833, 0.28}, {944, 0.32}};
constexpr THapkeParameters MercuryHapke{0.18, 0.18, 1.1, 0.09, 2.7, 20};

// Mars's soils from the Pathfinder lander (Johnson et al. 1999, JGR 104, 8809), as the USGS
// ISIS photometry notes list them: one Henyey-Greenstein lobe, taken as forward-scattering.
struct TMarsRow {
    double Wavelength_nm, Albedo, SurgeAmplitude, Asymmetry;
};
constexpr TMarsRow MarsSoil[] = {
    {443, 0.16, 0.995, 0.145}, {531, 0.29, 0.29, 0.19}, {671, 0.52, 0.025, 0.213}};
constexpr double MarsSurgeWidth = 0.17;
constexpr double ForwardLobe = -1; // c of the double lobe: all of it forwards

template <typename Row, std::size_t N, typename Value>
double Interpolated(const Row (&rows)[N], double wavelength, Value value) {
    if (wavelength <= rows[0].Wavelength_nm) {
        return value(rows[0]);
    }
    for (std::size_t i = 1; i < N; ++i) {
        if (wavelength <= rows[i].Wavelength_nm) {
            const double t = (wavelength - rows[i - 1].Wavelength_nm) /
                             (rows[i].Wavelength_nm - rows[i - 1].Wavelength_nm);
            return value(rows[i - 1]) + t * (value(rows[i]) - value(rows[i - 1]));
        }
    }
    return value(rows[N - 1]);
}

// The distance (AU) of an inferior or superior planet at phase angle `phase` on a circular
// orbit of radius r around the Sun, the Earth at 1 AU; `far` picks the far root for r > 1.
double DistanceAtPhase_au(double r, double phase_deg, bool far) {
    const double a = phase_deg * DegreesToRadians;
    const double root = std::sqrt(std::max(0.0, 1 - r * r * std::sin(a) * std::sin(a)));
    return r < 1 || far ? r * std::cos(a) + root : r * std::cos(a) - root;
}

double DiameterArcsec(double radius_km, double distance_au) {
    return 2 * radius_km / (distance_au * KilometresPerAu) * ArcsecPerRadian;
}

// The measured diameter in pixels for the body's apparent size, kept to amateur scales.
double PlanetDiameter_px(TDraw& draw, double arcsec, double low, double high) {
    return std::clamp(draw.LogUniform(low, high), arcsec / PlanetScaleHigh,
                      arcsec / PlanetScaleLow);
}

TIndependentCase NewCase(const char* category, TIndependentBody body, bool rings) {
    TIndependentCase c;
    c.Category = category;
    c.Body = body;
    c.Rings = rings;
    return c;
}

void Orient(TDraw& draw, TBody& body) {
    body.PoleAngle_deg = draw.Uniform(0, 360);
    body.SunAzimuth_deg = draw.Uniform(0, 360);
}

// Sunspots: an umbra inside a penumbra, away from the poles.
void AddSunspots(TDraw& draw, TBody& body) {
    const int spots = int(draw.Uniform(0, 4));
    for (int i = 0; i < spots; ++i) {
        const double longitude = draw.Uniform(-85, 85);
        const double latitude = draw.Sign() * draw.Uniform(5, 35);
        const double umbra = draw.Uniform(0.3, 1.5);
        body.Patches.push_back(
            {longitude, latitude, umbra * draw.Uniform(1.8, 2.5), -draw.Uniform(0.2, 0.35)});
        body.Patches.push_back({longitude, latitude, umbra, -draw.Uniform(0.5, 0.7)});
    }
}

TIndependentCase SunCase(TDraw& draw, int index) {
    TIndependentCase c = NewCase("Sun", TIndependentBody::Sun, false);
    TBody& body = c.Scene.Body;
    body.Law = TSurfaceLaw::Photosphere;
    c.EquatorialDiameter_arcsec = draw.Uniform(SunDiameterLow_arcsec, SunDiameterHigh_arcsec);
    body.EquatorialRadius_px = draw.LogUniform(150, 1500) / 2;
    body.SubObserverLatitude_deg = draw.Uniform(-SunPoleTiltMax_deg, SunPoleTiltMax_deg);
    Orient(draw, body);
    AddSunspots(draw, body);
    const TBodyFrame frame{.Diameter_px = 2 * body.EquatorialRadius_px,
                           .LowestAltitude_deg = 7,
                           .HighestAltitude_deg = 65,
                           .Sun = true};
    FinishCase(draw, index, frame, c);
    return c;
}

// An inner planet at a phase of its orbit, its size following from its distance then.
struct TInnerOrbit {
    double Radius_km, Orbit_au, PhaseLow_deg, PhaseHigh_deg, LargestDiameter_px;
};

void PlaceInnerPlanet(TDraw& draw, const TInnerOrbit& orbit, TIndependentCase& c) {
    TBody& body = c.Scene.Body;
    body.PhaseAngle_deg = draw.Uniform(orbit.PhaseLow_deg, orbit.PhaseHigh_deg);
    c.EquatorialDiameter_arcsec = DiameterArcsec(
        orbit.Radius_km, DistanceAtPhase_au(orbit.Orbit_au, body.PhaseAngle_deg, false));
    body.EquatorialRadius_px =
        PlanetDiameter_px(draw, c.EquatorialDiameter_arcsec, 30, orbit.LargestDiameter_px) / 2;
    Orient(draw, body);
}

TIndependentCase MercuryCase(TDraw& draw, int index) {
    TIndependentCase c = NewCase("Mercury", TIndependentBody::Mercury, false);
    TBody& body = c.Scene.Body;
    body.Law = TSurfaceLaw::Regolith;
    PlaceInnerPlanet(draw, {MercuryRadius_km, MercuryOrbit_au, 20, 150, 140}, c);
    const int spots = int(draw.Uniform(1, 5));
    for (int i = 0; i < spots; ++i) {
        body.Patches.push_back({draw.Uniform(-90, 90), draw.Uniform(-60, 60), draw.Uniform(5, 15),
                                draw.Uniform(-0.2, 0.3)});
    }
    // Mercury is seen low in a bright sky, after sunset or in daylight.
    const TBodyFrame frame{.Diameter_px = 2 * body.EquatorialRadius_px,
                           .LowestAltitude_deg = 8,
                           .HighestAltitude_deg = 35,
                           .Twilight = true,
                           .Light = [](TDraw&, TChannel& ch) {
                               ch.Hapke = MercuryHapke;
                               ch.Hapke.SingleScatteringAlbedo =
                                   Interpolated(MercuryAlbedo, ch.Wavelength_nm,
                                                [](auto& r) { return r.Albedo; });
                           }};
    FinishCase(draw, index, frame, c);
    return c;
}

// Venus's clouds scatter almost without loss in the visible.
TIndependentCase VenusCase(TDraw& draw, int index) {
    TIndependentCase c = NewCase("Venus", TIndependentBody::Venus, false);
    TBody& body = c.Scene.Body;
    body.Law = TSurfaceLaw::CloudDeck;
    PlaceInnerPlanet(draw, {VenusRadius_km, VenusOrbit_au, 10, 165, 400}, c);
    const double albedo = draw.Uniform(0.995, 0.9995);
    const TBodyFrame frame{.Diameter_px = 2 * body.EquatorialRadius_px,
                           .LowestAltitude_deg = 10,
                           .HighestAltitude_deg = 50,
                           .Twilight = draw.Chance(0.5),
                           .Light = [albedo](TDraw&, TChannel& ch) { ch.CloudAlbedo = albedo; }};
    FinishCase(draw, index, frame, c);
    return c;
}

// Mars: a polar cap on the pole towards the observer, dark maria, its small flattening.
void AddMarsFeatures(TDraw& draw, TBody& body) {
    const double pole = body.SubObserverLatitude_deg >= 0 ? 1 : -1;
    body.Patches.push_back({draw.Uniform(-180, 180), pole * draw.Uniform(80, 90),
                            draw.Uniform(6, 18), draw.Uniform(0.5, 1.0)});
    const int maria = int(draw.Uniform(1, 4));
    for (int i = 0; i < maria; ++i) {
        body.Patches.push_back({draw.Uniform(-90, 90), draw.Uniform(-45, 20), draw.Uniform(8, 25),
                                -draw.Uniform(0.2, 0.45)});
    }
}

TIndependentCase MarsCase(TDraw& draw, int index) {
    TIndependentCase c = NewCase("Mars", TIndependentBody::Mars, false);
    TBody& body = c.Scene.Body;
    body.Law = TSurfaceLaw::Regolith;
    body.PolarOverEquatorial = MarsPolarRadius_km / MarsEquatorialRadius_km;
    const double orbit = draw.Uniform(MarsPerihelion_au, MarsAphelion_au);
    body.PhaseAngle_deg = draw.Uniform(0, std::asin(1 / orbit) / DegreesToRadians);
    const bool far = draw.Chance(0.3);
    c.EquatorialDiameter_arcsec = DiameterArcsec(
        MarsEquatorialRadius_km, DistanceAtPhase_au(orbit, body.PhaseAngle_deg, far));
    body.EquatorialRadius_px = PlanetDiameter_px(draw, c.EquatorialDiameter_arcsec, 30, 300) / 2;
    body.SubObserverLatitude_deg = draw.Uniform(-25, 25);
    Orient(draw, body);
    AddMarsFeatures(draw, body);
    const double roughness = draw.Uniform(15, 30); // Kirk et al. 2000: 30 fits the whole disk
    const TBodyFrame frame{
        .Diameter_px = 2 * body.EquatorialRadius_px, .Light = [roughness](TDraw&, TChannel& ch) {
            const double w = ch.Wavelength_nm;
            ch.Hapke = {Interpolated(MarsSoil, w, [](auto& r) { return r.Albedo; }),
                        Interpolated(MarsSoil, w, [](auto& r) { return r.Asymmetry; }),
                        ForwardLobe,
                        MarsSurgeWidth,
                        Interpolated(MarsSoil, w, [](auto& r) { return r.SurgeAmplitude; }),
                        roughness};
        }};
    FinishCase(draw, index, frame, c);
    return c;
}

// A giant's clouds under either law: a deep cloud deck, or Minnaert's with the exponents of
// disk-resolved fits in the visible continuum (about 0.85 to 1.05).
std::function<void(TDraw&, TChannel&)> GiantLight(TDraw& draw, double cloudLow, double cloudHigh,
                                                  double ringRedness) {
    const double cloud = draw.Uniform(cloudLow, cloudHigh);
    const double k = draw.Uniform(0.85, 1.05);
    return [=](TDraw&, TChannel& ch) {
        ch.CloudAlbedo = cloud;
        ch.MinnaertK = k;
        ch.MinnaertAlbedo = 0.5;
        ch.RingBrightness = std::pow(ch.Wavelength_nm / 540, ringRedness);
    };
}

// Jupiter's belts and polar regions, planetographic latitudes rounded from Rogers (1995, "The
// Giant Planet Jupiter"); the Great Red Spot in half the pictures.
void AddJupiterBands(TDraw& draw, TBody& body) {
    body.Bands = {{7, 18, -draw.Uniform(0.2, 0.35)},   {-20, -7, -draw.Uniform(0.1, 0.35)},
                  {24, 31, -draw.Uniform(0.05, 0.15)}, {-32, -26, -draw.Uniform(0.05, 0.15)},
                  {45, 90, -draw.Uniform(0.1, 0.2)},   {-90, -45, -draw.Uniform(0.1, 0.2)}};
    if (draw.Chance(0.5)) {
        body.Patches.push_back(
            {draw.Uniform(-80, 80), -22.5, draw.Uniform(5, 7), draw.Uniform(-0.25, 0.05)});
    }
}

TIndependentCase JupiterCase(TDraw& draw, int index) {
    TIndependentCase c = NewCase("Jupiter", TIndependentBody::Jupiter, false);
    TBody& body = c.Scene.Body;
    body.Law = index % 2 == 1 ? TSurfaceLaw::Minnaert : TSurfaceLaw::CloudDeck;
    body.PolarOverEquatorial = JupiterPolarRadius_km / JupiterEquatorialRadius_km;
    c.EquatorialDiameter_arcsec =
        draw.Uniform(JupiterDiameterLow_arcsec, JupiterDiameterHigh_arcsec);
    body.EquatorialRadius_px = PlanetDiameter_px(draw, c.EquatorialDiameter_arcsec, 60, 600) / 2;
    body.SubObserverLatitude_deg = draw.Uniform(-JupiterTiltMax_deg, JupiterTiltMax_deg);
    body.PhaseAngle_deg = draw.Uniform(0, JupiterPhaseMax_deg);
    body.PoleAngle_deg = draw.Uniform(0, 360);
    // The Sun and the observer are the phase angle apart, so their latitudes at most that.
    const double subSolar =
        body.SubObserverLatitude_deg + draw.Uniform(-1, 1) * std::min(body.PhaseAngle_deg, 1.5);
    body.SunAzimuth_deg =
        SunAzimuthFor(body.PhaseAngle_deg, body.SubObserverLatitude_deg, subSolar, draw.Sign());
    AddJupiterBands(draw, body);
    const TBodyFrame frame{.Diameter_px = 2 * body.EquatorialRadius_px,
                           .Light = GiantLight(draw, 0.985, 0.998, 0)};
    FinishCase(draw, index, frame, c);
    return c;
}

// Every opening of the rings, from nearly edge-on to the widest, in five steps by index.
double RingOpening_deg(TDraw& draw, int index) {
    constexpr double Steps[] = {1, 4, 10, 17, 23, SaturnOpeningMax_deg};
    const int step = index % 5;
    return draw.Sign() * draw.Uniform(Steps[step], Steps[step + 1]);
}

TIndependentCase SaturnCase(TDraw& draw, int index, bool rings) {
    TIndependentCase c =
        NewCase(rings ? "Saturn rings" : "Saturn globe", TIndependentBody::Saturn, rings);
    TBody& body = c.Scene.Body;
    body.Law = index % 2 == 1 ? TSurfaceLaw::Minnaert : TSurfaceLaw::CloudDeck;
    body.Rings = true;
    body.PolarOverEquatorial = SaturnPolarRadius_km / SaturnEquatorialRadius_km;
    const double ringRatio = RingOuterEdge_km() / SaturnEquatorialRadius_km;
    c.EquatorialDiameter_arcsec = draw.Uniform(SaturnDiameterLow_arcsec, SaturnDiameterHigh_arcsec);
    const double measured = rings ? draw.LogUniform(60, 700) : draw.LogUniform(40, 250);
    body.EquatorialRadius_px = (rings ? measured / ringRatio : measured) / 2;
    body.SubObserverLatitude_deg = c.RingOpening_deg = RingOpening_deg(draw, index);
    body.PhaseAngle_deg = draw.Uniform(0, SaturnPhaseMax_deg);
    const double subSolar =
        body.SubObserverLatitude_deg + draw.Uniform(-1, 1) * std::min(body.PhaseAngle_deg, 2.7);
    body.PoleAngle_deg = draw.Uniform(0, 360);
    body.SunAzimuth_deg =
        SunAzimuthFor(body.PhaseAngle_deg, body.SubObserverLatitude_deg, subSolar, draw.Sign());
    body.Bands = {{15, 25, -draw.Uniform(0.03, 0.12)},
                  {-25, -15, -draw.Uniform(0.03, 0.12)},
                  {60, 90, -draw.Uniform(0.05, 0.2)},
                  {-90, -60, -draw.Uniform(0.05, 0.2)}};
    // The rings are redder than the globe (Cuzzi et al. 2002).
    const TBodyFrame frame{.Diameter_px = 2 * body.EquatorialRadius_px * (rings ? ringRatio : 1),
                           .ExtentOverDiameter = rings ? 1 : ringRatio,
                           .HighestAltitude_deg = 60,
                           .Light = GiantLight(draw, 0.97, 0.99, RingRedness)};
    FinishCase(draw, index, frame, c);
    return c;
}

} // namespace

std::vector<TIndependentCase> IndependentCases(unsigned seed) {
    std::vector<TIndependentCase> cases;
    const auto each = [&](TIndependentBody body, bool rings, auto make) {
        for (int i = 0; i < IndependentCasesPerCategory; ++i) {
            TDraw draw(seed, body, i, rings);
            cases.push_back(make(draw, i));
        }
    };
    each(TIndependentBody::Sun, false, SunCase);
    each(TIndependentBody::Mercury, false, MercuryCase);
    each(TIndependentBody::Venus, false, VenusCase);
    each(TIndependentBody::Mars, false, MarsCase);
    each(TIndependentBody::Jupiter, false, JupiterCase);
    each(TIndependentBody::Saturn, false, [](TDraw& d, int i) { return SaturnCase(d, i, false); });
    each(TIndependentBody::Saturn, true, [](TDraw& d, int i) { return SaturnCase(d, i, true); });
    return cases;
}
