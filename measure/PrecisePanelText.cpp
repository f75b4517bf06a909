#include "measure/PrecisePanelText.h"

#include "astro/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ShownErrorDigits = 2; // significant digits of an uncertainty
constexpr int ShownScaleDigits = 4; // of the image scale, as the readout's 0.1003"/px

// Decimal places that show `error` with ShownErrorDigits significant digits; negative when
// the last shown digit lies left of the point (tens, hundreds).
int DecimalsFor(double error) {
    if (!(error > 0) || !std::isfinite(error)) {
        return 0;
    }
    return ShownErrorDigits - 1 - static_cast<int>(std::floor(std::log10(error)));
}

// `x` rounded to `decimals` places (negative: to tens, hundreds...), written with as many.
std::string Rounded(double x, int decimals) {
    const double step = std::pow(10.0, -decimals);
    const double rounded = std::round(x / step) * step;
    const std::string format = "%." + std::to_string(std::max(decimals, 0)) + "f";
    return Format(format, {static_cast<long double>(rounded)});
}

} // namespace

TRoundedValue RoundToError(double value, double error) {
    int decimals = DecimalsFor(error);
    // 9.96 rounds up to "10", which then needs one digit less.
    if (error > 0 && std::isfinite(error)) {
        const double step = std::pow(10.0, -decimals);
        if (std::round(error / step) * step >= std::pow(10.0, ShownErrorDigits - decimals)) {
            --decimals;
        }
    }
    return {Rounded(value, decimals), Rounded(error, decimals)};
}

std::string PercentText(double relativeError) {
    const double percent = 100 * relativeError;
    return RoundToError(percent, percent).Error + " %";
}

TPrecisePanelText PrecisePanelText(const TPreciseFocalLength& result) {
    const TRoundedValue focal = RoundToError(result.FocalLength_mm, result.FocalLengthError_mm);
    TPrecisePanelText text;
    text.FocalLength = "precise FL = " + focal.Value + " \u00b1 " + focal.Error + " mm";
    text.RatioLine = "\u00b1 " + PercentText(result.FocalLengthError_mm / result.FocalLength_mm) +
                     "   " + Format("F/%.1f", {static_cast<long double>(result.FocalRatio)});
    const double scale = result.Scale_arcsecPerPixel;
    const int decimals =
        scale > 0 && std::isfinite(scale)
            ? ShownScaleDigits - 1 - static_cast<int>(std::floor(std::log10(scale)))
            : 0;
    text.Scale = result.EphemerisInsideRange ? Rounded(scale, std::max(decimals, 0)) + "\"/px"
                                             : std::string("date outside ephemeris");
    return text;
}

std::string NoFitWord(TLimbNoFit why) {
    switch (why) {
    case TLimbNoFit::NoBody:
        return "no disk";
    case TLimbNoFit::TooFewPoints:
        return "too few edge points";
    case TLimbNoFit::NoLimbProfile:
        return "no clear limb";
    case TLimbNoFit::Implausible:
        return "implausible size";
    case TLimbNoFit::NotClear:
        return "limb not clear";
    case TLimbNoFit::Clipped:
        return "limb overexposed";
    case TLimbNoFit::Scattered:
        return "points scattered";
    case TLimbNoFit::ThinCrescent:
        return "crescent too thin";
    }
    return "no fit";
}
