#include "workflow/HeaderValues.h"

#include <QString>

#include <charconv>
#include <cmath>

namespace {

constexpr int PlaceDigits = 10; // a degree to 1e-7 or better: a centimetre on the ground
constexpr int OpticsDigits = 6; // what the window's fields show of a header's optics

std::optional<THeaderValue> Accepted(std::string text, const TInputBounds& bounds) {
    THeaderValue value{std::move(text)};
    const char* last = value.Text.data() + value.Text.size();
    const auto read = std::from_chars(value.Text.data(), last, value.Value);
    if (read.ec != std::errc() || read.ptr != last || !bounds.Holds(value.Value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<THeaderValue> Number(const std::optional<double>& value, int digits,
                                   const TInputBounds& bounds) {
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return Accepted(QString::number(*value, 'g', digits).toStdString(), bounds);
}

std::optional<THeaderValue> WholeNumber(const std::optional<double>& value,
                                        const TInputBounds& bounds) {
    const double whole = value ? std::round(*value) : std::nan("");
    if (!bounds.Holds(whole)) {
        return std::nullopt;
    }
    return Accepted(std::to_string(static_cast<long long>(whole)), bounds);
}

} // namespace

THeaderInputs AcceptedHeaderValues(const TCaptureFacts& facts) {
    return {Number(facts.Longitude_deg, PlaceDigits, LongitudeBounds),
            Number(facts.Latitude_deg, PlaceDigits, LatitudeBounds),
            Number(facts.PixelWidth_um, OpticsDigits, PixelSizeBounds),
            WholeNumber(facts.Aperture_mm, ApertureBounds),
            Number(facts.FocalLength_mm, OpticsDigits, NativeFocalLengthBounds)};
}

const char* HeaderSourceName(const TCaptureFacts& facts) {
    return facts.Time && facts.Time->Source == TTimeSource::Ser ? "ser" : "fits";
}
