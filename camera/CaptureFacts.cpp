#include "camera/CaptureFacts.h"

#include "astro/AstroAngleUnit.h"
#include "astro/Targets.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Folded(std::string_view text) {
    std::string folded;
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return folded;
}

template <class T> void Fill(std::optional<T>& item, const std::optional<T>& fallback) {
    if (!item)
        item = fallback;
}

void Fill(std::string& item, const std::string& fallback) {
    if (item.empty())
        item = fallback;
}

} // namespace

const char* TimeSourceName(TTimeSource source) {
    switch (source) {
    case TTimeSource::Fits:
        return "fits";
    case TTimeSource::Ser:
        return "ser";
    case TTimeSource::Exif:
        return "exif";
    case TTimeSource::Name:
        break;
    }
    return "name";
}

TDateTime CaptureUtc(const TCaptureTime& time) {
    return time.LocalWallClock ? LocalTimeToUT(time.Value) : time.Value;
}

std::optional<int> TargetIndexFromObject(std::string_view object) {
    const std::string wanted = Folded(object);
    if (wanted.empty())
        return std::nullopt;
    for (int i = 0; i < TargetCount; ++i) {
        const std::string_view text = Targets()[i].Text;
        if (wanted == Folded(text) || wanted == Folded(text.substr(0, text.find('('))))
            return i;
    }
    return std::nullopt;
}

TCaptureFacts MergedFacts(TCaptureFacts facts, const TCaptureFacts& fallback) {
    Fill(facts.Time, fallback.Time);
    Fill(facts.PixelWidth_um, fallback.PixelWidth_um);
    Fill(facts.PixelHeight_um, fallback.PixelHeight_um);
    Fill(facts.Binning, fallback.Binning);
    Fill(facts.Aperture_mm, fallback.Aperture_mm);
    Fill(facts.FocalLength_mm, fallback.FocalLength_mm);
    Fill(facts.Longitude_deg, fallback.Longitude_deg);
    Fill(facts.Latitude_deg, fallback.Latitude_deg);
    Fill(facts.TargetIndex, fallback.TargetIndex);
    Fill(facts.Object, fallback.Object);
    Fill(facts.Instrument, fallback.Instrument);
    Fill(facts.Telescope, fallback.Telescope);
    Fill(facts.Observer, fallback.Observer);
    return facts;
}
