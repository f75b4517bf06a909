#include "TestSupport.h"
#include "astro/AstroAngleUnit.h"
#include "astro/OrvalisError.h"

#include <gtest/gtest.h>

namespace {

struct ZoneCase {
    const char* name;
    const char* zone;
    TDateTimeFields local;
    TDateTimeFields expected_ut;
};

// Offsets from the IANA zone rules: Seoul +9 all year; Berlin +1, +2 in summer time from
// the last Sunday of March 01:00 UT to the last Sunday of October 01:00 UT; New York -5/-4.
const ZoneCase ZoneCases[] = {
    {"UTC", "UTC0", {2000, 1, 1, 0, 0, 0, 0}, {2000, 1, 1, 0, 0, 0, 0}},
    {"Seoul", "Asia/Seoul", {2015, 3, 1, 9, 0, 0, 0}, {2015, 3, 1, 0, 0, 0, 0}},
    {"Seoul, previous UT day", "Asia/Seoul", {2000, 1, 1, 5, 0, 0, 0}, {1999, 12, 31, 20, 0, 0, 0}},
    {"Seoul, milliseconds", "Asia/Seoul", {2015, 3, 1, 9, 0, 0, 123}, {2015, 3, 1, 0, 0, 0, 123}},
    {"Berlin winter", "Europe/Berlin", {2015, 1, 15, 12, 0, 0, 0}, {2015, 1, 15, 11, 0, 0, 0}},
    {"Berlin summer", "Europe/Berlin", {2021, 7, 15, 23, 30, 0, 0}, {2021, 7, 15, 21, 30, 0, 0}},
    {"Berlin before spring-forward",
     "Europe/Berlin",
     {2021, 3, 28, 1, 59, 0, 0},
     {2021, 3, 28, 0, 59, 0, 0}},
    {"Berlin skipped 02:30",
     "Europe/Berlin",
     {2021, 3, 28, 2, 30, 0, 0},
     {2021, 3, 28, 1, 30, 0, 0}},
    {"Berlin after spring-forward",
     "Europe/Berlin",
     {2021, 3, 28, 3, 0, 0, 0},
     {2021, 3, 28, 1, 0, 0, 0}},
    {"Berlin before fall-back",
     "Europe/Berlin",
     {2021, 10, 31, 1, 59, 0, 0},
     {2021, 10, 30, 23, 59, 0, 0}},
    {"Berlin repeated 02:30",
     "Europe/Berlin",
     {2021, 10, 31, 2, 30, 0, 0},
     {2021, 10, 31, 0, 30, 0, 0}},
    {"Berlin after fall-back",
     "Europe/Berlin",
     {2021, 10, 31, 3, 0, 0, 0},
     {2021, 10, 31, 2, 0, 0, 0}},
    {"New York summer", "America/New_York", {2015, 7, 4, 22, 0, 0, 0}, {2015, 7, 5, 2, 0, 0, 0}},
};

void PrintTo(const ZoneCase& c, std::ostream* os) {
    *os << c.name;
}

class LocalTimeToUTTest : public testing::TestWithParam<ZoneCase> {};

TEST_P(LocalTimeToUTTest, AppliesTheZoneRulesOfTheDate) {
    const ZoneCase& c = GetParam();
    ZoneGuard zone(c.zone);
    const TDateTime ut = LocalTimeToUT(EncodeDateTime(c.local));
    EXPECT_EQ(ut, EncodeDateTime(c.expected_ut));
}

INSTANTIATE_TEST_SUITE_P(Zones, LocalTimeToUTTest, testing::ValuesIn(ZoneCases),
                         [](const testing::TestParamInfo<ZoneCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(DayNumber, CountsUTDaysFrom1999_12_31) {
    {
        ZoneGuard zone("UTC0");
        EXPECT_EQ(DayNumber(At(2000, 1, 1)), 1.0L);
        EXPECT_EQ(DayNumber(At(2000, 1, 1, 12)), 1.5L);
        EXPECT_EQ(JulianCenturies(DayNumber(At(2000, 1, 1, 12))), 0.0L);
        EXPECT_EQ(DaysSinceJ2000(1.5L), 0.0L);
        // A double date-time near 25569 resolves 3.1e-4 ms (one unit in the last place).
        EXPECT_NEAR(UnixMilliseconds(At(1970, 1, 1, 0, 0, 1, 500)), 1500.0L, 1e-3L);
        // Julian Date 2457082.5 is 2015-03-01 00:00 UT, and JD = day + 2451543.5.
        EXPECT_EQ(DayNumber(At(2015, 3, 1)) + 2451543.5L, 2457082.5L);
    }
    ZoneGuard zone("Asia/Seoul");
    EXPECT_NEAR(DayNumber(At(2000, 1, 1)), 1.0L - 9.0L / 24, 1e-12);
    EXPECT_EQ(UnixMilliseconds(At(1970, 1, 1, 9)), 0.0L);
}

TEST(GreenwichSiderealTime, MatchesTheIauExpressionToASecond) {
    // Reference: GMST = 6.697374558 h + 0.06570982441908 h D0 + 1.00273790935 h UT
    // + 0.000026 h T^2 (USNO), D0 = JD(0h UT) - 2451545.0; tolerance 1e-4 h (0.36 s).
    const struct {
        long double day;
        long double expected_hours;
    } cases[] = {
        {1.0L, 6.6645196458L},     // 2000-01-01 00:00 UT
        {5539.0L, 10.5655278763L}, // 2015-03-01 00:00 UT
        {5539.75L, 4.6148102L},    // 2015-03-01 18:00 UT: wraps past 24 h
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "day " << static_cast<double>(c.day));
        EXPECT_NEAR(GreenwichSiderealTime(c.day), c.expected_hours, 1e-4L);
    }
    // The model's own constants at day 1: 6.6974 + 2400.0513 * (-0.5 / 36525) hours.
    EXPECT_NEAR(GreenwichSiderealTime(1.0L), 6.6974L + 2400.0513L * (-0.5L / 36525), 1e-15L);
}

} // namespace
