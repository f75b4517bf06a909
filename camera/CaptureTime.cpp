#include "camera/CaptureTime.h"

#include <cmath>
#include <string>

namespace {

constexpr int MaxZoneMinutes = 14 * 60;
constexpr uint64_t TickKindBits = 0xC000000000000000ull;
constexpr double TicksPerDay = 864e9;
constexpr double TickDaysTo1899_12_30 = 693593; // 0001-01-01 to the TDateTime origin

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "ss[.s...]" at the start of `text`, the whole text.
std::optional<double> Seconds(std::string_view text) {
    const auto whole = Digits(text, 2);
    if (!whole || (text.size() > 2 && (text[2] != '.' || text.size() == 3)))
        return std::nullopt;
    double fraction = 0, scale = 0.1;
    for (size_t i = 3; i < text.size(); ++i, scale /= 10) {
        if (!IsDigit(text[i]))
            return std::nullopt;
        fraction += (text[i] - '0') * scale;
    }
    return *whole + fraction;
}

} // namespace

std::optional<int> Digits(std::string_view text, size_t count) {
    if (text.size() < count)
        return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!IsDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<TDateTime> DateTimeOf(int year, int month, int day, int hour, int minute,
                                    double second) {
    TDateTime date = 0, time = 0;
    const int whole = static_cast<int>(std::floor(second));
    const int millisecond = std::min(999, static_cast<int>(std::lround((second - whole) * 1000)));
    if (!TryEncodeDate(year, month, day, date) ||
        !TryEncodeTime(hour, minute, whole, millisecond, time))
        return std::nullopt;
    return date + time;
}

std::optional<double> ParseTimeOfDay(std::string_view text) {
    const auto hour = Digits(text, 2);
    const auto minute = Digits(text.substr(std::min<size_t>(3, text.size())), 2);
    if (!hour || !minute || text[2] != ':' || text.size() < 8 || text[5] != ':')
        return std::nullopt;
    const auto second = Seconds(text.substr(6));
    const auto day = second ? DateTimeOf(2000, 1, 1, *hour, *minute, *second) : std::nullopt;
    if (!day)
        return std::nullopt;
    return *day - std::floor(*day);
}

std::optional<TDateTime> ParseIsoDateTime(std::string_view text) {
    if (!text.empty() && text.back() == 'Z')
        text.remove_suffix(1);
    const auto year = Digits(text, 4);
    const auto month = Digits(text.substr(std::min<size_t>(5, text.size())), 2);
    const auto day = Digits(text.substr(std::min<size_t>(8, text.size())), 2);
    if (!year || !month || !day || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    if (text.size() == 10)
        return DateTimeOf(*year, *month, *day, 0, 0, 0);
    if (text[10] != 'T')
        return std::nullopt;
    const auto time = ParseTimeOfDay(text.substr(11));
    const auto date = time ? DateTimeOf(*year, *month, *day, 0, 0, 0) : std::nullopt;
    if (!date)
        return std::nullopt;
    return *date + *time;
}

std::optional<int> ParseZoneOffset(std::string_view text) {
    if (text == "Z")
        return 0;
    if (text.size() < 3 || (text[0] != '+' && text[0] != '-'))
        return std::nullopt;
    const int sign = text[0] == '-' ? -1 : 1;
    const auto hours = Digits(text.substr(1), 2);
    std::string_view rest = text.substr(3);
    if (!rest.empty() && rest[0] == ':')
        rest.remove_prefix(1);
    const auto minutes = rest.empty() ? std::optional<int>(0) : Digits(rest, 2);
    if (!hours || !minutes || rest.size() > 2 || (rest.size() == 1) || *minutes > 59)
        return std::nullopt;
    const int offset = *hours * 60 + *minutes;
    if (offset > MaxZoneMinutes)
        return std::nullopt;
    return sign * offset;
}

std::optional<TDateTime> DateTimeFromTicks(uint64_t ticks) {
    ticks &= ~TickKindBits;
    if (ticks == 0)
        return std::nullopt;
    // Whole days apart from the fraction, so the instant keeps its microseconds.
    const uint64_t ticksPerDay = static_cast<uint64_t>(TicksPerDay);
    return static_cast<double>(ticks / ticksPerDay) - TickDaysTo1899_12_30 +
           static_cast<double>(ticks % ticksPerDay) / TicksPerDay;
}
