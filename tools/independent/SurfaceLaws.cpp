#include "tools/independent/SurfaceLaws.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double DegreesToRadians = Pi / 180;

// Neckel & Labs (1994, Sol. Phys. 153, 91), table 1: I(mu) / I(1) = sum A_k mu^k at the
// continuum wavelengths of the visible and the near infrared (nm), verbatim.
struct TLimbRow {
    double Wavelength_nm;
    std::array<double, 6> A;
};
constexpr TLimbRow NeckelLabs[] = {
    {427.930, {0.14249, 1.28796, -1.19564, 1.68603, -1.36658, 0.44572}},
    {443.885, {0.16220, 1.24893, -0.92165, 0.89978, -0.50148, 0.11220}},
    {457.345, {0.16604, 1.38544, -1.52275, 2.00232, -1.45969, 0.42864}},
    {477.427, {0.19571, 1.30551, -1.25845, 1.50626, -1.05472, 0.30570}},
    {492.905, {0.20924, 1.30798, -1.20411, 1.21505, -0.67196, 0.14381}},
    {519.930, {0.23695, 1.29927, -1.28034, 1.37760, -0.85054, 0.21706}},
    {541.760, {0.26073, 1.27428, -1.30352, 1.47085, -0.96618, 0.26384}},
    {559.950, {0.26892, 1.34319, -1.58427, 1.91271, -1.31350, 0.37295}},
    {579.880, {0.28392, 1.36896, -1.75998, 2.22154, -1.56074, 0.44630}},
    {610.975, {0.30854, 1.36620, -1.83572, 2.33221, -1.63082, 0.45959}},
    {640.970, {0.33644, 1.30590, -1.79238, 2.45040, -1.89979, 0.59943}},
    {669.400, {0.34685, 1.37539, -2.04425, 2.70493, -1.94290, 0.55999}},
    {700.875, {0.37885, 1.25553, -1.70908, 2.19647, -1.59554, 0.47378}},
    {748.710, {0.40627, 1.22842, -1.67877, 2.05535, -1.39972, 0.38845}},
    {811.760, {0.42977, 1.25182, -1.85164, 2.31949, -1.59101, 0.44155}},
    {869.600, {0.45396, 1.25101, -2.02958, 2.75410, -2.02287, 0.59338}},
    {948.850, {0.47855, 1.19813, -1.86296, 2.36939, -1.64367, 0.46056}},
    {1046.60, {0.49870, 1.21429, -2.06976, 2.80703, -2.05247, 0.60221}},
};

double Polynomial(const std::array<double, 6>& a, double mu) {
    double sum = 0;
    for (auto k = a.rbegin(); k != a.rend(); ++k) {
        sum = sum * mu + *k;
    }
    return sum;
}

// Hapke's double Henyey-Greenstein phase function in the phase angle g.
double PhaseFunction(double g, double b, double c) {
    const double cosG = std::cos(g);
    const double back = (1 - b * b) / std::pow(1 - 2 * b * cosG + b * b, 1.5);
    const double forward = (1 - b * b) / std::pow(1 + 2 * b * cosG + b * b, 1.5);
    return (1 + c) / 2 * back + (1 - c) / 2 * forward;
}

// The roughness correction of Hapke (1984, Icarus 59, 41): the effective cosines and the
// shadowing function S, from the true cosines and the azimuth psi between the two planes.
struct TRoughCosines {
    double Mu0e, Mue, Shadowing;
};

struct TRoughness {
    double TanTheta, Chi;
    double E1(double x) const { return std::exp(-2 / (Pi * TanTheta * std::tan(x))); }
    double E2(double x) const {
        const double c = 1 / (TanTheta * std::tan(x));
        return std::exp(-c * c / Pi);
    }
    double Eta(double x) const {
        return Chi * (std::cos(x) + std::sin(x) * TanTheta * E2(x) / (2 - E1(x)));
    }
};

TRoughCosines Roughen(double i, double e, double psi, double theta) {
    const TRoughness r{std::tan(theta), 1 / std::sqrt(1 + Pi * std::tan(theta) * std::tan(theta))};
    const double f = std::exp(-2 * std::tan(psi / 2));
    const double half = std::sin(psi / 2) * std::sin(psi / 2);
    const double mu0 = std::cos(i), mu = std::cos(e);
    TRoughCosines c{};
    if (i <= e) {
        const double d = 2 - r.E1(e) - psi / Pi * r.E1(i);
        c.Mu0e = r.Chi *
                 (mu0 + std::sin(i) * r.TanTheta * (std::cos(psi) * r.E2(e) + half * r.E2(i)) / d);
        c.Mue = r.Chi * (mu + std::sin(e) * r.TanTheta * (r.E2(e) - half * r.E2(i)) / d);
        c.Shadowing =
            c.Mue / r.Eta(e) * mu0 / r.Eta(i) * r.Chi / (1 - f + f * r.Chi * mu0 / r.Eta(i));
    } else {
        const double d = 2 - r.E1(i) - psi / Pi * r.E1(e);
        c.Mu0e = r.Chi * (mu0 + std::sin(i) * r.TanTheta * (r.E2(i) - half * r.E2(e)) / d);
        c.Mue = r.Chi *
                (mu + std::sin(e) * r.TanTheta * (std::cos(psi) * r.E2(i) + half * r.E2(e)) / d);
        c.Shadowing =
            c.Mue / r.Eta(e) * mu0 / r.Eta(i) * r.Chi / (1 - f + f * r.Chi * mu / r.Eta(e));
    }
    return c;
}

// Angles kept off exactly 0 and 90 degrees, where the roughness terms divide by a tangent.
constexpr double AngleGuard = 1e-6;

} // namespace

double PhotosphereIntensity(double mu, double wavelength_nm) {
    if (mu <= 0) {
        return 0;
    }
    const auto* first = std::begin(NeckelLabs);
    const auto* last = std::end(NeckelLabs) - 1;
    const double w = std::clamp(wavelength_nm, first->Wavelength_nm, last->Wavelength_nm);
    const auto* upper = std::upper_bound(
        first, last, w, [](double x, const TLimbRow& row) { return x < row.Wavelength_nm; });
    const auto* lower = upper == first ? first : upper - 1;
    const double span = upper->Wavelength_nm - lower->Wavelength_nm;
    const double t = span > 0 ? (w - lower->Wavelength_nm) / span : 0;
    const double below = Polynomial(lower->A, mu) / Polynomial(lower->A, 1);
    const double above = Polynomial(upper->A, mu) / Polynomial(upper->A, 1);
    return below + t * (above - below);
}

double MinnaertRadiance(double mu0, double mu, double k, double albedo) {
    if (mu0 <= 0 || mu <= 0) {
        return 0;
    }
    return albedo * std::pow(mu0, k) * std::pow(mu, k - 1);
}

// Hapke (2002, Icarus 157, 523), eq. 13: within 1 % of the exact function for any albedo.
double ChandrasekharH(double x, double w) {
    if (x <= 0) {
        return 1;
    }
    const double gamma = std::sqrt(1 - w);
    const double r0 = (1 - gamma) / (1 + gamma);
    return 1 / (1 - w * x * (r0 + (1 - 2 * r0 * x) / 2 * std::log((1 + x) / x)));
}

// Chandrasekhar (1960, "Radiative Transfer", ch. IV): the diffuse reflection of a deep,
// isotropically scattering layer, as I/F.
double CloudDeckRadiance(double mu0, double mu, double w) {
    if (mu0 <= 0 || mu <= 0) {
        return 0;
    }
    return w / 4 * mu0 / (mu0 + mu) * ChandrasekharH(mu0, w) * ChandrasekharH(mu, w);
}

// Hapke (2012), eqs. 9.19 and 12.55 with the surge of eq. 9.22, as I/F = pi r.
double RegolithRadiance(double mu0, double mu, double phase, const THapkeParameters& p) {
    if (mu0 <= 0 || mu <= 0) {
        return 0;
    }
    const double i = std::clamp(std::acos(mu0), AngleGuard, Pi / 2 - AngleGuard);
    const double e = std::clamp(std::acos(mu), AngleGuard, Pi / 2 - AngleGuard);
    const double planes = std::sin(i) * std::sin(e);
    const double cosPsi = std::clamp((std::cos(phase) - mu0 * mu) / planes, -1.0, 1.0);
    const double psi = std::acos(cosPsi);
    const TRoughCosines c = Roughen(i, e, psi, p.Roughness_deg * DegreesToRadians);
    const double w = p.SingleScatteringAlbedo;
    const double surge = p.SurgeAmplitude / (1 + std::tan(phase / 2) / p.SurgeWidth);
    const double single = (1 + surge) * PhaseFunction(phase, p.LobeWidth, p.BackShare);
    const double multiple = ChandrasekharH(c.Mu0e, w) * ChandrasekharH(c.Mue, w) - 1;
    return w / 4 * c.Mu0e / (c.Mu0e + c.Mue) * (single + multiple) * c.Shadowing;
}

double SurfaceRadiance(TSurfaceLaw law, const TChannel& channel, double mu0, double mu,
                       double phase) {
    switch (law) {
    case TSurfaceLaw::Photosphere:
        return PhotosphereIntensity(mu, channel.Wavelength_nm);
    case TSurfaceLaw::Minnaert:
        return MinnaertRadiance(mu0, mu, channel.MinnaertK, channel.MinnaertAlbedo);
    case TSurfaceLaw::CloudDeck:
        return CloudDeckRadiance(mu0, mu, channel.CloudAlbedo);
    case TSurfaceLaw::Regolith:
        return RegolithRadiance(mu0, mu, phase, channel.Hapke);
    }
    return 0;
}
