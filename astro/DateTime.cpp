#include "astro/DateTime.h"

#include "astro/OrvalisError.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr long long MillisecondsPerDay = 24LL * 60 * 60 * 1000;
constexpr long long DaysFrom0000To1899_12_30 = 693899; // proleptic Gregorian, 0000-03-01 based
// The widest value decoded, days either side of the epoch (about 270 million years): its
// milliseconds and its year still fit their integers.
constexpr double WidestDecodedDays = 1e11;

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 0000-03-01 to the date (Howard Hinnant's civil-calendar algorithm).
long long DaysFromCivil(long long year, int month, int day) {
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long year_of_era = year - era * 400;
    const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era;
}

void CivilFromDays(long long days, TDateTimeFields& fields) {
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long day_of_era = days - era * 146097;
    const long long year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long long day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long long shifted_month = (5 * day_of_year + 2) / 153;
    fields.Day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    fields.Month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    fields.Year = static_cast<int>(year_of_era + era * 400 + (fields.Month <= 2));
}

} // namespace

long long FloorDiv(long long a, long long b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return false;
    value = static_cast<TDateTime>(DaysFromCivil(year, month, day) - DaysFrom0000To1899_12_30);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        return false;
    const long long ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    value = static_cast<TDateTime>(ms) / static_cast<TDateTime>(MillisecondsPerDay);
    return true;
}

TDateTimeFields DecodeDateTime(TDateTime value) {
    if (!(std::abs(value) <= WidestDecodedDays))
        value = std::isnan(value) ? 0 : std::copysign(WidestDecodedDays, value);
    // Extended product: a double day count times 86400000 keeps well under a millisecond.
    const long long total_ms = std::llround(static_cast<long double>(value) *
                                            static_cast<long double>(MillisecondsPerDay));
    const long long days = FloorDiv(total_ms, MillisecondsPerDay);
    long long ms_of_day = total_ms - days * MillisecondsPerDay;
    TDateTimeFields fields;
    CivilFromDays(days + DaysFrom0000To1899_12_30, fields);
    fields.Millisecond = static_cast<int>(ms_of_day % 1000);
    ms_of_day /= 1000;
    fields.Second = static_cast<int>(ms_of_day % 60);
    ms_of_day /= 60;
    fields.Minute = static_cast<int>(ms_of_day % 60);
    fields.Hour = static_cast<int>(ms_of_day / 60);
    return fields;
}

TDateTime EncodeDateTime(const TDateTimeFields& fields) {
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(fields.Year, fields.Month, fields.Day, date))
        throw OrvalisError("Invalid argument to date encode");
    if (!TryEncodeTime(fields.Hour, fields.Minute, fields.Second, fields.Millisecond, time))
        throw OrvalisError("Invalid argument to time encode");
    return date + time;
}

TDateTime CurrentLocalDateTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tzset();
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    TDateTimeFields fields;
    fields.Year = local.tm_year + 1900;
    fields.Month = local.tm_mon + 1;
    fields.Day = local.tm_mday;
    fields.Hour = local.tm_hour;
    fields.Minute = local.tm_min;
    fields.Second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second reads as :59
    fields.Millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return EncodeDateTime(fields);
}

std::string IsoUtcText(const TDateTimeFields& ut) {
    const bool four_digits = ut.Year >= 0 && ut.Year <= 9999;
    char text[48];
    std::snprintf(text, sizeof text,
                  four_digits ? "%04d-%02d-%02dT%02d:%02d:%02dZ"
                              : "%+05d-%02d-%02dT%02d:%02d:%02dZ",
                  ut.Year, ut.Month, ut.Day, ut.Hour, ut.Minute, ut.Second);
    return text;
}
