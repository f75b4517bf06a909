#pragma once

#include <string>

// The program's date-time value: days since 1899-12-30 00:00, the time of day as the
// fraction (25569 is 1970-01-01, 36526 is 2000-01-01), on the proleptic Gregorian calendar.
using TDateTime = double;

struct TDateTimeFields {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

// Date of year 1..9999, month 1..12, day 1..days of that month; false for a date that
// does not exist (30 February), leaving `value` untouched.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);

// Time of day 0..23 h, 0..59 min, 0..59 s, 0..999 ms as a fraction of a day; false otherwise.
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value);

// The calendar fields of a date-time, to the nearest millisecond. A value beyond 1e11 days
// either way (about 270 million years) decodes as that bound, NaN as the epoch.
TDateTimeFields DecodeDateTime(TDateTime value);

// Recomposes fields that are known to be valid (for example from DecodeDateTime).
TDateTime EncodeDateTime(const TDateTimeFields& fields);

// The machine's current local date and time, to the millisecond.
TDateTime CurrentLocalDateTime();

// ISO 8601 text of a UT, "2024-03-08T21:30:24Z": years 0000..9999 as four digits (0000 is
// 1 BC), others with their sign, "+10000-01-01T00:30:00Z", so no instant prints empty.
std::string IsoUtcText(const TDateTimeFields& ut);

// a / b rounded towards minus infinity (b != 0): whole days or seconds before an epoch.
long long FloorDiv(long long a, long long b);
