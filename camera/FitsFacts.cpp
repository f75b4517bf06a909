#include "camera/FitsFacts.h"

#include "astro/OrvalisError.h"
#include "camera/CaptureTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr int OldDateCentury = 1900; // "DD/MM/YY" dates are of 1900..1999
constexpr double MinutesPerDegree = 60;
// The longest exposure a header may give, seconds: a stack's summed hours, ten times over.
constexpr double LongestExposure_s = 1e7;
// The most pixels a camera bins into one.
constexpr double MostBinning = 64;

const std::string* Find(const TFitsKeywords& keywords, const char* name) {
    const auto found = keywords.find(name);
    return found == keywords.end() || found->second.empty() ? nullptr : &found->second;
}

std::optional<double> Number(const std::string& text) {
    std::string normal = text;
    std::replace(normal.begin(), normal.end(), 'D', 'E'); // FORTRAN exponents
    char* end = nullptr;
    const double value = std::strtod(normal.c_str(), &end);
    while (end && *end == ' ')
        ++end;
    if (end == normal.c_str() || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> Number(const TFitsKeywords& keywords, const char* name) {
    const std::string* text = Find(keywords, name);
    return text ? Number(*text) : std::nullopt;
}

// Degrees as a number or as "dd mm ss" / "dd:mm:ss" (the sign on the degrees).
std::optional<double> Angle(const TFitsKeywords& keywords, const char* name) {
    const std::string* text = Find(keywords, name);
    if (!text)
        return std::nullopt;
    if (const auto plain = Number(*text))
        return plain;
    std::string spaced = *text;
    std::replace(spaced.begin(), spaced.end(), ':', ' ');
    std::istringstream parts(spaced);
    double degrees = 0, minutes = 0, seconds = 0;
    if (!(parts >> degrees >> minutes) || minutes < 0 || minutes >= 60)
        return std::nullopt;
    if (!(parts >> seconds))
        seconds = 0;
    const double sign = text->find('-') != std::string::npos ? -1 : 1;
    return sign * (std::abs(degrees) + (minutes + seconds / 60) / MinutesPerDegree);
}

std::optional<TDateTime> OldDate(const std::string& text) {
    const auto day = Digits(text, 2), month = Digits(text.substr(3), 2);
    const auto year = Digits(text.substr(6), 2);
    if (text.size() != 8 || text[2] != '/' || text[5] != '/' || !day || !month || !year)
        return std::nullopt;
    return DateTimeOf(OldDateCentury + *year, *month, *day, 0, 0, 0);
}

[[noreturn]] void ThrowBadTime(const char* name, const std::string& text) {
    throw OrvalisError("FITS " + std::string(name) + " \"" + text +
                       "\" is no date and time (YYYY-MM-DDThh:mm:ss)");
}

// The instant of keyword `name`, a bare date completed by TIME-OBS or UT.
std::optional<TDateTime> Instant(const TFitsKeywords& keywords, const char* name) {
    const std::string* text = Find(keywords, name);
    if (!text)
        return std::nullopt;
    auto value = ParseIsoDateTime(*text);
    if (!value && text->size() == 8)
        value = OldDate(*text);
    if (!value)
        ThrowBadTime(name, *text);
    const bool bareDate = text->find('T') == std::string::npos;
    for (const char* clock : {"TIME-OBS", "UT"}) {
        const std::string* time = bareDate ? Find(keywords, clock) : nullptr;
        if (!time)
            continue;
        const auto ofDay = ParseTimeOfDay(*time);
        if (!ofDay)
            ThrowBadTime(clock, *time);
        return *value + *ofDay;
    }
    return value;
}

std::optional<TDateTime> MiddleOfExposure(const TFitsKeywords& keywords) {
    if (const auto average = Instant(keywords, "DATE-AVG"))
        return average;
    const auto start = Instant(keywords, "DATE-OBS");
    if (!start)
        return std::nullopt;
    if (const auto end = Instant(keywords, "DATE-END"))
        return (*start + *end) / 2;
    const char* name = Find(keywords, "EXPTIME") ? "EXPTIME" : "EXPOSURE";
    const std::optional<double> exposure = Number(keywords, name);
    if (exposure && !(*exposure >= 0 && *exposure <= LongestExposure_s))
        throw OrvalisError("FITS " + std::string(name) + " \"" + *Find(keywords, name) +
                           "\" is no exposure (0 to " + std::to_string(int64_t(LongestExposure_s)) +
                           " seconds)");
    return *start + exposure.value_or(0) / 2 / SecondsPerDay;
}

std::string Words(const TFitsKeywords& keywords, const char* name) {
    const std::string* text = Find(keywords, name);
    return text ? *text : std::string();
}

} // namespace

TCaptureFacts FactsFromFitsKeywords(const TFitsKeywords& keywords) {
    TCaptureFacts facts;
    if (const auto time = MiddleOfExposure(keywords))
        facts.Time = TCaptureTime{*time, TTimeSource::Fits, false};
    facts.PixelWidth_um = Number(keywords, "XPIXSZ");
    facts.PixelHeight_um = Number(keywords, "YPIXSZ");
    if (const auto binning = Number(keywords, "XBINNING");
        binning && *binning >= 1 && *binning <= MostBinning)
        facts.Binning = static_cast<int>(std::lround(*binning));
    facts.Aperture_mm = Number(keywords, "APTDIA");
    facts.FocalLength_mm = Number(keywords, "FOCALLEN");
    facts.Longitude_deg = Angle(keywords, "SITELONG");
    facts.Latitude_deg = Angle(keywords, "SITELAT");
    facts.Object = Words(keywords, "OBJECT");
    facts.TargetIndex = TargetIndexFromObject(facts.Object);
    facts.Instrument = Words(keywords, "INSTRUME");
    facts.Telescope = Words(keywords, "TELESCOP");
    facts.Observer = Words(keywords, "OBSERVER");
    return facts;
}
