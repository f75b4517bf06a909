#pragma once

#include "tools/independent/IndependentScene.h"

#include <vector>

// The air's refraction lifts every point along its vertical by R(altitude), more where it is
// lower: a disk is squeezed along the vertical, slightly across it, and the colours part.

// Saemundsson (1986, Sky & Telescope 72, 70; Meeus 1998, "Astronomical Algorithms", eq. 16.4):
// R = 1.02' / tan(h + 10.3 / (h + 5.11)) at the true altitude h (degrees), for 1010 hPa and
// 10 C, scaled by P / 1010 x 283 / (273 + T); here for the visual band, at 550 nm.
double SaemundssonRefraction_arcmin(double trueAltitude_deg, double pressure_hPa,
                                    double temperature_C);

// The refractivity n - 1 of standard air at a wavelength (Edlen 1966, Metrologia 2, 71).
double AirRefractivity(double wavelength_nm);

// The factors by which the air scales a small disk at the body's altitude along the vertical
// and across it (1 without air).
struct TSqueeze {
    double Vertical = 1, Horizontal = 1;
    double MeanShrink() const { return 1 - (Vertical + Horizontal) / 2; }
};
TSqueeze AirSqueeze(const TAir& air);

// The map from a picture's apparent offsets to their true ones for one wavelength, in pixels
// from the body's centre, over offsets up to `reach` along the vertical. The picture places
// the centre where the reference wavelength shows it.
class TRefraction {
public:
    TRefraction(const TAir& air, double scale_arcsecPerPx, double wavelength_nm,
                double referenceWavelength_nm, double reach_px);

    // Offsets along the horizontal (right of the vertical) and the vertical (up), apparent in,
    // true out.
    void ToTrue(double& horizontal, double& vertical) const;

    // How far above the reference wavelength's this one shows the centre.
    double CentreLift_px() const { return Lift_px_; }

private:
    bool Present_;
    double Step_px_;
    double Reach_px_;
    double Lift_px_ = 0;
    std::vector<double> Vertical_, Horizontal_; // true vertical offset, horizontal factor
};
