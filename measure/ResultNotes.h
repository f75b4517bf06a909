#pragma once

#include "measure/FocalLength.h"
#include "measure/PreciseFocalLength.h"

#include <optional>
#include <string>
#include <vector>

// What the optics and the plausibility of one result tell a photographer, with no widget.

// The wavelength the sampling is judged at: green, where the eye and most filters are.
inline constexpr double SamplingWavelength_um = 0.55;

// The focal ratio that samples the diffraction limit at SamplingWavelength_um exactly
// (Nyquist): 2 x pixel / wavelength.
double NyquistFocalRatio(double pixelSize_um);

// "factor × 2.47": the measured focal length over the telescope's native one (a Barlow's or
// reducer's effect); empty unless both are known.
std::string FactorText(std::optional<double> focalLength_mm, std::optional<double> native_mm);
// "1.6× Nyquist": the focal ratio over NyquistFocalRatio; empty unless both are known.
std::string SamplingText(std::optional<double> focalRatio, std::optional<double> pixelSize_um);

// The limits outside which a focal ratio is no telescope's with a camera: a typing slip, or
// the wrong target.
inline constexpr double LeastPlausibleFocalRatio = 2;
inline constexpr double MostPlausibleFocalRatio = 100;
// How far the box's axis ratio may stray from the target's before it is named: the
// threshold detector's box is crude at the limb's soft edge.
inline constexpr double AxisRatioTolerance = 0.1;
// How many standard errors of the precise result a disagreement must exceed.
inline constexpr double DisagreementSigmas = 3;

struct TPlausibilityInputs {
    int TargetIndex = -1;
    std::optional<double> Altitude_deg; // of the target at the readout's instant and place
    std::optional<TCompositeFL> Specified;
    std::optional<TPreciseFocalLength> Precise;
    std::optional<double> BoxAxisRatio;      // the detected box's shorter over longer side
    std::optional<double> ExpectedAxisRatio; // the target's outline; none where it varies
};

// The notes, each a short sentence; none when nothing looks wrong.
std::vector<std::string> PlausibilityNotes(const TPlausibilityInputs& in);
