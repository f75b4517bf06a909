#include "measure/ResultLine.h"

#include "astro/NumberFormat.h"
#include "measure/PrecisePanelText.h"
#include "measure/Readout.h"

#include <array>
#include <charconv>

namespace {

constexpr char FieldSeparator[] = "; ";
constexpr char Micrometres[] = " \u00b5m";

std::string TargetName(int index) {
    return index >= 0 && index < TargetCount ? Targets()[index].Text : "no target";
}

std::string SpecifiedText(const TResultInputs& in) {
    return in.Specified ? CompositeFLText(*in.Specified) : "FL = none";
}

std::string PreciseText(const TResultInputs& in) {
    if (!in.Precise) {
        return "precise FL: none" + (in.NoPreciseWhy.empty() ? "" : " (" + in.NoPreciseWhy + ")");
    }
    const TPrecisePanelText text = PrecisePanelText(*in.Precise);
    const double relative = in.Precise->FocalLengthError_mm / in.Precise->FocalLength_mm;
    return text.FocalLength + " (\u00b1 " + PercentText(relative) + "), " +
           Format("F/%.1f", {static_cast<long double>(in.Precise->FocalRatio)}) + ", " + text.Scale;
}

std::string OpticsText(const TResultInputs& in) {
    const std::string pixel = in.PixelSize_um ? ShortNumber(*in.PixelSize_um) + Micrometres : "?";
    const std::string aperture = in.Aperture_mm ? ShortNumber(*in.Aperture_mm) + " mm" : "?";
    return "pixel " + pixel + ", aperture " + aperture;
}

std::string TwoDigits(int value) {
    return Format("%.2d", {static_cast<long long>(value)});
}

} // namespace

std::string ShortNumber(double value) {
    std::array<char, 32> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    return WithUserSeparator(std::string(digits.data(), end));
}

std::string UtText(const TDateTimeFields& ut) {
    return Format("%.4d", {static_cast<long long>(ut.Year)}) + "-" + TwoDigits(ut.Month) + "-" +
           TwoDigits(ut.Day) + " " + TwoDigits(ut.Hour) + ":" + TwoDigits(ut.Minute) + " UT";
}

std::string ResultLine(const TResultInputs& in) {
    const std::string place = Format("%.1f\"", {static_cast<long double>(in.ADArcSec)}) + ", lon " +
                              ShortNumber(in.Observer.Longitude_deg) + "\u00b0, lat " +
                              ShortNumber(in.Observer.Latitude_deg) + "\u00b0";
    const std::array<std::string, 6> fields{in.File,         TargetName(in.TargetIndex),
                                            UtText(in.UT),   SpecifiedText(in),
                                            PreciseText(in), OpticsText(in) + ", " + place};
    std::string line = fields[0];
    for (std::size_t i = 1; i < fields.size(); ++i) {
        line += FieldSeparator + fields[i];
    }
    return line;
}

std::vector<std::string> CaptionLines(const TResultInputs& in) {
    std::string precise = "precise FL: none";
    if (in.Precise) {
        precise = PrecisePanelText(*in.Precise).FocalLength;
    }
    return {SpecifiedText(in) + "   " + precise, TargetName(in.TargetIndex) + "   " + UtText(in.UT),
            OpticsText(in)};
}
