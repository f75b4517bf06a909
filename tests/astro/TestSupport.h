#pragma once

#include "astro/DateTime.h"
#include "astro/NumberFormat.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Pins the time zone for one test (TZ + tzset) and restores the previous one afterwards.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    std::optional<std::string> previous_;
};

// Sets the process-wide decimal separator for one test and puts "." back afterwards.
class SeparatorGuard {
public:
    explicit SeparatorGuard(const std::string& separator) { SetDecimalSeparator(separator); }
    ~SeparatorGuard() { SetDecimalSeparator("."); }
    SeparatorGuard(const SeparatorGuard&) = delete;
    SeparatorGuard& operator=(const SeparatorGuard&) = delete;
};

// A date-time from calendar fields that the test knows to be valid.
inline TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                    int millisecond = 0) {
    return EncodeDateTime({year, month, day, hour, minute, second, millisecond});
}

// The day number of a UT instant: UT date-time - 36525 (2000-01-01 00:00 UT is day 1).
inline long double UtDay(int year, int month, int day, int hour = 0, int minute = 0) {
    return static_cast<long double>(At(year, month, day, hour, minute)) - 36525;
}
