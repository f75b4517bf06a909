#include "tools/independent/AirRefraction.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180;
constexpr double ArcminPerDegree = 60;
constexpr double ArcsecPerDegree = 3600;
constexpr double StandardPressure_hPa = 1010; // Saemundsson's formula's own
constexpr double StandardTemperature_K = 283; // 10 C
constexpr double CelsiusZero_K = 273;         // as Meeus writes the factor
constexpr double FormulaWavelength_nm = 550;  // the visual band the formula was made for
constexpr double TableStep_px = 0.25;         // the map's sampling along the vertical
constexpr int NewtonSteps = 8;                // true altitude from apparent: quadratic
constexpr double DerivativeStep_deg = 1e-4;
constexpr double TableEndGuard = 1e-9; // keeps the last interval's upper sample in the table

double Refraction_deg(const TAir& air, double trueAltitude_deg, double dispersion) {
    return dispersion *
           SaemundssonRefraction_arcmin(trueAltitude_deg, air.Pressure_hPa, air.Temperature_C) /
           ArcminPerDegree;
}

// The true altitude whose refracted image sits at `apparent`.
double TrueAltitude_deg(const TAir& air, double apparent_deg, double dispersion) {
    double h = apparent_deg - Refraction_deg(air, apparent_deg, dispersion);
    for (int i = 0; i < NewtonSteps; ++i) {
        const double f = h + Refraction_deg(air, h, dispersion) - apparent_deg;
        const double slope = 1 + (Refraction_deg(air, h + DerivativeStep_deg, dispersion) -
                                  Refraction_deg(air, h - DerivativeStep_deg, dispersion)) /
                                     (2 * DerivativeStep_deg);
        h -= f / slope;
    }
    return h;
}

} // namespace

double SaemundssonRefraction_arcmin(double trueAltitude_deg, double pressure_hPa,
                                    double temperature_C) {
    const double h = trueAltitude_deg;
    const double r = 1.02 / std::tan((h + 10.3 / (h + 5.11)) * DegreesToRadians);
    return r * pressure_hPa / StandardPressure_hPa * StandardTemperature_K /
           (CelsiusZero_K + temperature_C);
}

double AirRefractivity(double wavelength_nm) {
    const double sigma2 = std::pow(1000 / wavelength_nm, 2); // per square micrometre
    return (8342.13 + 2406030 / (130 - sigma2) + 15997 / (38.9 - sigma2)) * 1e-8;
}

TSqueeze AirSqueeze(const TAir& air) {
    if (!air.Present || air.Pressure_hPa <= 0) {
        return {};
    }
    const double h = air.TrueAltitude_deg;
    const double slope = (Refraction_deg(air, h + DerivativeStep_deg, 1) -
                          Refraction_deg(air, h - DerivativeStep_deg, 1)) /
                         (2 * DerivativeStep_deg);
    const double apparent = h + Refraction_deg(air, h, 1);
    return {1 + slope, std::cos(apparent * DegreesToRadians) / std::cos(h * DegreesToRadians)};
}

TRefraction::TRefraction(const TAir& air, double scale_arcsecPerPx, double wavelength_nm,
                         double referenceWavelength_nm, double reach_px)
    : Present_(air.Present && air.Pressure_hPa > 0), Step_px_(TableStep_px), Reach_px_(reach_px) {
    if (!Present_) {
        return;
    }
    const double formula = AirRefractivity(FormulaWavelength_nm);
    const double dispersion = AirRefractivity(wavelength_nm) / formula;
    const double reference = AirRefractivity(referenceWavelength_nm) / formula;
    const double scale_deg = scale_arcsecPerPx / ArcsecPerDegree;
    const double h0 = air.TrueAltitude_deg;
    const double centre = h0 + Refraction_deg(air, h0, reference);
    const double own = h0 + Refraction_deg(air, h0, dispersion);
    Lift_px_ = air.DispersionCorrected ? 0 : (own - centre) / scale_deg;
    const int steps = int(std::ceil(2 * reach_px / Step_px_)) + 1;
    for (int i = 0; i < steps; ++i) {
        const double apparentOffset = -reach_px + i * Step_px_;
        const double apparent = own + apparentOffset * scale_deg;
        const double trueAltitude = TrueAltitude_deg(air, apparent, dispersion);
        Vertical_.push_back((trueAltitude - h0) / scale_deg);
        Horizontal_.push_back(std::cos(trueAltitude * DegreesToRadians) /
                              std::cos(apparent * DegreesToRadians));
    }
}

void TRefraction::ToTrue(double& horizontal, double& vertical) const {
    if (!Present_) {
        return;
    }
    const double position = (vertical - Lift_px_ + Reach_px_) / Step_px_;
    const double last = double(Vertical_.size() - 1);
    const double clamped = std::fmin(std::fmax(position, 0.0), last - TableEndGuard);
    const auto i = std::size_t(clamped);
    const double t = clamped - double(i);
    const double extra = (position - clamped) * Step_px_; // beyond the table: unrefracted
    vertical = Vertical_[i] + t * (Vertical_[i + 1] - Vertical_[i]) + extra;
    horizontal *= Horizontal_[i] + t * (Horizontal_[i + 1] - Horizontal_[i]);
}
