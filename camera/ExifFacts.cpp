#include "camera/ExifFacts.h"

#include "astro/OrvalisError.h"
#include "camera/CaptureTime.h"

#include <exiv2/exiv2.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr double MinutesPerDay = 24 * 60;
constexpr char BlankExifTime[] = "0000:00:00 00:00:00";

std::string Text(const Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end())
        return {};
    std::string text = found->toString();
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    return text;
}

// "YYYY:MM:DD hh:mm:ss" with the fraction of SubSecTimeOriginal's digits.
std::optional<TDateTime> ExifDateTime(const std::string& text, const std::string& subsec) {
    if (text.size() != 19 || text[4] != ':' || text[7] != ':' || text[10] != ' ')
        return std::nullopt;
    const auto date = DateTimeOf(Digits(text, 4).value_or(0), Digits(text.substr(5), 2).value_or(0),
                                 Digits(text.substr(8), 2).value_or(0), 0, 0, 0);
    const auto time = ParseTimeOfDay(text.substr(11) + (subsec.empty() ? "" : "." + subsec));
    if (!date || !time)
        return std::nullopt;
    return *date + *time;
}

std::unique_ptr<Exiv2::Image> OpenedImage(std::span<const uint8_t> file) {
    static std::once_flag muted;
    std::call_once(muted, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
    try {
        auto image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
        if (!image.get())
            return nullptr;
        image->readMetadata();
        return std::unique_ptr<Exiv2::Image>(image.release());
    } catch (const std::exception&) {
        // No metadata exiv2 can read (its own errors, and its arithmetic's overflow checks):
        // the picture itself may still decode.
        return nullptr;
    }
}

} // namespace

TCaptureFacts ReadExifFacts(std::span<const uint8_t> file) {
    TCaptureFacts facts;
    const auto image = OpenedImage(file);
    if (!image)
        return facts;
    const Exiv2::ExifData& exif = image->exifData();
    const std::string original = Text(exif, "Exif.Photo.DateTimeOriginal");
    if (original.empty() || original == BlankExifTime)
        return facts;
    const auto wallClock = ExifDateTime(original, Text(exif, "Exif.Photo.SubSecTimeOriginal"));
    if (!wallClock)
        throw OrvalisError("EXIF DateTimeOriginal \"" + original +
                           "\" is no date and time (YYYY:MM:DD hh:mm:ss)");
    const std::string offset = Text(exif, "Exif.Photo.OffsetTimeOriginal");
    if (offset.empty()) {
        facts.Time = TCaptureTime{*wallClock, TTimeSource::Exif, true};
        return facts;
    }
    const auto zone = ParseZoneOffset(offset);
    if (!zone)
        throw OrvalisError("EXIF OffsetTimeOriginal \"" + offset + "\" is no zone (+hh:mm)");
    facts.Time = TCaptureTime{*wallClock - *zone / MinutesPerDay, TTimeSource::Exif, false};
    return facts;
}
