#pragma once

#include "limbfit/LimbModel.h"
#include "measure/PreciseFocalLength.h"

#include <string>

// The precise panel's text: what the window shows of a precise result, with no widget so
// tests and other fronts reach it.

// A value and its standard error, the error to two significant digits and the value to the
// same decimal place: (7712.37, 6.13) gives "7712.4" and "6.1"; (123456, 1234) "123500" and
// "1200". Never "0" for an error that is not zero. The user's separator.
struct TRoundedValue {
    std::string Value;
    std::string Error;
};
TRoundedValue RoundToError(double value, double error);

// A relative error in percent to two significant digits: 0.000791 gives "0.079 %".
std::string PercentText(double relativeError);

// The panel's lines: "precise FL = 7712.4 ± 6.1 mm", "± 0.079 %   F/38.0" and "0.1003\"/px";
// the scale to four significant digits; outside the ephemeris's dates the scale says so.
struct TPrecisePanelText {
    std::string FocalLength;
    std::string RatioLine;
    std::string Scale;
};
TPrecisePanelText PrecisePanelText(const TPreciseFocalLength& result);

// Why the fit gave no result, in a word or two: "no disk", "too few points", ...
std::string NoFitWord(TLimbNoFit why);
