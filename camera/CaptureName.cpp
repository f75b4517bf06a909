#include "camera/CaptureName.h"

#include "camera/CaptureTime.h"

#include <regex>
#include <string>

namespace {

constexpr int FirstYear = 1900;
constexpr int LastYear = 2199;
constexpr double SecondsPerTenthOfMinute = 6;
constexpr double MinutesPerDay = 24 * 60;
constexpr int ZoneStep_min = 15;

// The date and time stand apart from other digits on both sides.
const std::regex TenthsOfMinute(R"((?:^|\D)(\d{4})-(\d{2})-(\d{2})-(\d{2})(\d{2})_(\d)(?=\D|$))");
const std::regex Compact(R"((?:^|\D)(\d{4})(\d{2})(\d{2})_(\d{2})(\d{2})(\d{2})(?=\D|$)(.*))");
const std::regex Dashed(R"((?:^|\D)(\d{4})-(\d{2})-(\d{2})_(\d{2})-(\d{2})-(\d{2})(?=\D|$)(.*))");

int Number(const std::smatch& match, int group) {
    return std::stoi(match[group].str());
}

std::optional<TDateTime> Instant(const std::smatch& match, double second) {
    const int year = Number(match, 1);
    if (year < FirstYear || year > LastYear)
        return std::nullopt;
    return DateTimeOf(year, Number(match, 2), Number(match, 3), Number(match, 4), Number(match, 5),
                      second);
}

// Minutes east of UTC of a zone written right after the time; 0 when none is. An offset
// off the quarter hours ("-0001") is a counter, not a zone; one on them beyond any zone on
// Earth ("+1500") is a zone written wrong: nullopt, the name gives no time.
std::optional<int> WrittenZone(const std::string& rest) {
    static const std::regex Zone(R"(^[_ ]?(Z|UTC|UT|[+-]\d{2}:?(\d{2}))(?=\D|$))");
    std::smatch match;
    if (!std::regex_search(rest, match, Zone))
        return 0;
    if (!match[2].matched)
        return 0; // Z, UTC, UT
    if (Number(match, 2) % ZoneStep_min != 0)
        return 0;
    const auto offset = ParseZoneOffset(match[1].str());
    return offset ? offset : std::nullopt;
}

std::optional<TDateTime> TimeOfName(const std::string& name) {
    std::smatch match;
    if (std::regex_search(name, match, TenthsOfMinute))
        return Instant(match, Number(match, 6) * SecondsPerTenthOfMinute);
    for (const std::regex* form : {&Compact, &Dashed}) {
        if (!std::regex_search(name, match, *form))
            continue;
        const auto local = Instant(match, Number(match, 6));
        const auto zone = WrittenZone(match[7].str());
        if (!local || !zone)
            return std::nullopt;
        return *local - *zone / MinutesPerDay;
    }
    return std::nullopt;
}

} // namespace

std::optional<TCaptureTime> CaptureTimeFromName(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    const auto time = TimeOfName(std::string(name));
    if (!time)
        return std::nullopt;
    return TCaptureTime{*time, TTimeSource::Name, false};
}
