#pragma once

#include "limbfit/LimbFit.h"
#include "tools/synth/SyntheticPlanet.h"

#include <functional>
#include <string>
#include <vector>

// One rendered case of the accuracy command: the picture's scene, what the limb fit is told
// about the body, and the apparent diameter (arc seconds) the readout would compute for it.
struct TAccuracyCase {
    std::string Category;
    TSynthScene Scene;
    TLimbModel Model;
    int TargetIndex = 0;        // in the window's list: 0 "Sun" ... 6 "Saturn(includes rings)"
    bool Rings = false;         // the ring diameter is measured
    double Diameter_arcsec = 0; // the readout's unrounded diameter
    // A picture another renderer makes, with the true diameter it shows and what it carries;
    // when set, the scene only describes it to the verbose lines.
    std::function<cv::Mat()> Picture{};
    double Truth_px = 0;
    std::string Notes{};
};

// The case's picture and the true diameter it shows, from whichever renderer made it.
cv::Mat CasePicture(const TAccuracyCase& c);
double CaseTruth_px(const TAccuracyCase& c);

// The seed of the set the README's table reports.
inline constexpr unsigned DefaultAccuracySeed = 20240611;

// Per category a dozen pictures spread over size, blur (sigma 0.5 to 3 px), noise, sky
// gradient, depth, orientation and phase, all disks at least 30 px across, with the flaws of
// real nights mixed in: limb laws drawn per picture (Minnaert in half), Moffat seeing, a
// twilight sky, haze, clipping, sharpening, dispersion, a Bayer mosaic and JPEG, albedo
// features and Jupiter's moons in transit (tools/accuracy/AccuracyFeatures.h). Another
// seed draws an independent set of the same spread, to tell a general improvement from one fitted
// to the default set's pictures.
std::vector<TAccuracyCase> AccuracyCases(unsigned seed = DefaultAccuracySeed);
