#pragma once

#include "tools/independent/IndependentScene.h"

#include <string>
#include <vector>

// The independent renderer's set of pictures for the accuracy command: each category's
// pictures spread over size (30 to 1500 px), phase, blur, noise, orientation, oblateness and
// ring opening, with what real nights add: the air's squeeze and colours at the body's
// altitude, diffraction by obstructed and clear apertures, single frames and stacks of many,
// 8 to 16 bits stored as cameras and stacking programs store them, tone curves, JPEG, colour
// mosaics, bright skies, albedo features and clipping. Drawn from the seed, the body and the
// picture's index, so every seed spreads them alike.

enum class TIndependentBody { Sun, Mercury, Venus, Mars, Jupiter, Saturn };

struct TIndependentCase {
    std::string Category; // "Sun" ... "Saturn globe", "Saturn rings"
    TIndependentBody Body = TIndependentBody::Sun;
    bool Rings = false; // the rings' outer edge is measured, not the globe's equator
    TIndependentScene Scene;
    double Truth_px = 0;                  // the diameter measured, as it would be without the air
    double EquatorialDiameter_arcsec = 0; // the globe's (the Sun's disk), as the readout gives it
    double RingOpening_deg = 0;           // Saturn's sub-observer latitude
    double BlurSigma_px = 0;              // a Gaussian of the point spread's FWHM, for reading
    std::string Notes;                    // what the picture carries
};

inline constexpr int IndependentCasesPerCategory = 15;

std::vector<TIndependentCase> IndependentCases(unsigned seed);
