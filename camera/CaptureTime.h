#pragma once

#include "astro/DateTime.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Calendar texts and clock counts of camera files, turned into TDateTime.

inline constexpr double SecondsPerDay = 86400.0;

// The date-time of valid fields (fraction of a second kept to the millisecond), nullopt
// for a date or time that does not exist.
std::optional<TDateTime> DateTimeOf(int year, int month, int day, int hour, int minute,
                                    double second);

// "YYYY-MM-DD", "YYYY-MM-DDThh:mm:ss[.s...]" with an optional "Z"; nullopt otherwise.
std::optional<TDateTime> ParseIsoDateTime(std::string_view text);

// "hh:mm:ss[.s...]" as the fraction of a day; nullopt otherwise.
std::optional<double> ParseTimeOfDay(std::string_view text);

// A written zone as minutes east of UTC: "Z", "+02:00", "-0530", "+02"; nullopt for
// anything else, or beyond ±14 h.
std::optional<int> ParseZoneOffset(std::string_view text);

// A count of 100 ns ticks from 0001-01-01 00:00 (the .NET clock of SER files); the two
// top bits, where that clock may keep the kind of time, are ignored. Nullopt for 0.
std::optional<TDateTime> DateTimeFromTicks(uint64_t ticks);

// `count` decimal digits at the start of `text` as a number, nullopt when there are fewer.
std::optional<int> Digits(std::string_view text, size_t count);
