#include "measure/ResultNotes.h"

#include "astro/NumberFormat.h"
#include "measure/Readout.h"

#include <cmath>

namespace {

std::string Fixed(double value, int decimals) {
    return Format("%." + std::to_string(decimals) + "f", {static_cast<long double>(value)});
}

bool Positive(const std::optional<double>& value) {
    return value && *value > 0 && std::isfinite(*value);
}

std::string TargetName(int index) {
    return index >= 0 && index < TargetCount ? Targets()[index].Text : "the target";
}

std::optional<std::string> FocalRatioNote(const TPlausibilityInputs& in) {
    const std::optional<double> ratio = in.Precise ? std::optional(in.Precise->FocalRatio)
                                        : in.Specified
                                            ? std::optional(double(in.Specified->FocalRatio))
                                            : std::nullopt;
    if (!ratio || (*ratio >= LeastPlausibleFocalRatio && *ratio <= MostPlausibleFocalRatio)) {
        return std::nullopt;
    }
    return "F/" + Fixed(*ratio, 1) + " is outside F/2 to F/100: check the target, pixel size " +
           "and aperture";
}

std::optional<std::string> DisagreementNote(const TPlausibilityInputs& in) {
    if (!in.Specified || !in.Precise || !(in.Precise->FocalLengthError_mm > 0)) {
        return std::nullopt;
    }
    const double difference = in.Specified->FocalLengthMm - in.Precise->FocalLength_mm;
    if (std::abs(difference) <= DisagreementSigmas * in.Precise->FocalLengthError_mm) {
        return std::nullopt;
    }
    std::string note = "the box and the limb fit differ by " +
                       Fixed(100 * difference / in.Precise->FocalLength_mm, 0) + " %";
    if (in.TargetIndex == SaturnGlobeTarget && difference > 0) {
        note += ": the box includes the rings";
    }
    return note;
}

std::optional<std::string> AxisRatioNote(const TPlausibilityInputs& in) {
    if (!in.BoxAxisRatio || !in.ExpectedAxisRatio ||
        std::abs(*in.BoxAxisRatio - *in.ExpectedAxisRatio) <= AxisRatioTolerance) {
        return std::nullopt;
    }
    return "the disk's axis ratio " + Fixed(*in.BoxAxisRatio, 2) + " does not fit " +
           TargetName(in.TargetIndex) + " (" + Fixed(*in.ExpectedAxisRatio, 2) + ")";
}

} // namespace

double NyquistFocalRatio(double pixelSize_um) {
    return 2 * pixelSize_um / SamplingWavelength_um;
}

std::string FactorText(std::optional<double> focalLength_mm, std::optional<double> native_mm) {
    if (!Positive(focalLength_mm) || !Positive(native_mm)) {
        return {};
    }
    return "factor \u00d7 " + Fixed(*focalLength_mm / *native_mm, 2);
}

std::string SamplingText(std::optional<double> focalRatio, std::optional<double> pixelSize_um) {
    if (!Positive(focalRatio) || !Positive(pixelSize_um)) {
        return {};
    }
    return Fixed(*focalRatio / NyquistFocalRatio(*pixelSize_um), 1) + "\u00d7 Nyquist";
}

std::vector<std::string> PlausibilityNotes(const TPlausibilityInputs& in) {
    std::vector<std::string> notes;
    if (in.Altitude_deg && *in.Altitude_deg < 0) {
        notes.push_back(TargetName(in.TargetIndex) + " is below the horizon (" +
                        Fixed(*in.Altitude_deg, 0) + "\u00b0) at this time and place");
    }
    for (const auto& note : {FocalRatioNote(in), DisagreementNote(in), AxisRatioNote(in)}) {
        if (note) {
            notes.push_back(*note);
        }
    }
    return notes;
}
