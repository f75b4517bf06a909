#include "astro/DateTime.h"
#include "astro/OrvalisError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

namespace {

TEST(TryEncodeDate, CountsDaysFrom1899_12_30) {
    // 25569 and 36526 are the program's own anchors; the first and last days of years 1 and
    // 9999 are Python's date.toordinal() differences from 1899-12-30.
    const struct {
        int year, month, day;
        TDateTime expected;
    } cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 29, -1},  {1970, 1, 1, 25569}, {2000, 1, 1, 36526},
        {2000, 2, 29, 36585}, {2000, 3, 1, 36586}, {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        TDateTime value = 1e9;
        ASSERT_TRUE(TryEncodeDate(c.year, c.month, c.day, value));
        EXPECT_EQ(value, c.expected);
    }
}

TEST(TryEncodeDate, RefusesDatesThatDoNotExist) {
    const struct {
        int year, month, day;
    } cases[] = {{2015, 2, 29}, {1900, 2, 29}, {2015, 4, 31}, {2015, 13, 1},
                 {2015, 0, 1},  {2015, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        TDateTime value = 123;
        EXPECT_FALSE(TryEncodeDate(c.year, c.month, c.day, value));
        EXPECT_EQ(value, 123);
    }
}

TEST(TryEncodeTime, IsTheFractionOfADay) {
    TDateTime value = 0;
    ASSERT_TRUE(TryEncodeTime(12, 0, 0, 0, value));
    EXPECT_EQ(value, 0.5);
    ASSERT_TRUE(TryEncodeTime(23, 59, 59, 999, value));
    EXPECT_EQ(value, 86399999.0 / 86400000.0);
    const int invalid[][4] = {
        {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& t : invalid) {
        SCOPED_TRACE(testing::Message() << t[0] << ":" << t[1] << ":" << t[2] << "." << t[3]);
        value = 7;
        EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2], t[3], value));
        EXPECT_EQ(value, 7);
    }
}

void ExpectFields(const TDateTimeFields& actual, const TDateTimeFields& expected) {
    EXPECT_EQ(actual.Year, expected.Year);
    EXPECT_EQ(actual.Month, expected.Month);
    EXPECT_EQ(actual.Day, expected.Day);
    EXPECT_EQ(actual.Hour, expected.Hour);
    EXPECT_EQ(actual.Minute, expected.Minute);
    EXPECT_EQ(actual.Second, expected.Second);
    EXPECT_EQ(actual.Millisecond, expected.Millisecond);
}

TEST(DecodeDateTime, RoundsToTheNearestMillisecondWithCarries) {
    constexpr double ms = 1.0 / 86400000;
    const struct {
        TDateTime value;
        TDateTimeFields expected;
    } cases[] = {
        {36526.5 + 0.6 * ms, {2000, 1, 1, 12, 0, 0, 1}},
        {36526.5 + 0.4 * ms, {2000, 1, 1, 12, 0, 0, 0}},
        {36527 - 0.3 * ms, {2000, 1, 2, 0, 0, 0, 0}}, // carries into the next day
        {36585.75, {2000, 2, 29, 18, 0, 0, 0}},
        {42064 + 0.375 + 123 * ms, {2015, 3, 1, 9, 0, 0, 123}},
        {-1.25, {1899, 12, 28, 18, 0, 0, 0}}, // days counted on one straight line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.value);
        ExpectFields(DecodeDateTime(c.value), c.expected);
    }
}

// A header's absurd instant (an exposure of 1e300 s) decodes at the widest bound, without
// an integer overflowing on the way (UBSan reports one).
TEST(DecodeDateTime, AbsurdValuesDecodeAtTheWidestBound) {
    const TDateTimeFields widest = DecodeDateTime(1e11), earliest = DecodeDateTime(-1e11);
    EXPECT_GT(widest.Year, 270'000'000);
    EXPECT_LT(earliest.Year, -270'000'000);
    for (const double value : {1e300, HUGE_VAL, 5e11}) {
        SCOPED_TRACE(value);
        ExpectFields(DecodeDateTime(value), widest);
        ExpectFields(DecodeDateTime(-value), earliest);
    }
    ExpectFields(DecodeDateTime(std::nan("")), {1899, 12, 30, 0, 0, 0, 0});
}

TEST(EncodeDateTime, RoundTripsDecodedFieldsAndRefusesInvalidOnes) {
    const TDateTimeFields fields{2021, 10, 31, 2, 30, 15, 250};
    ExpectFields(DecodeDateTime(EncodeDateTime(fields)), fields);
    EXPECT_THROW(EncodeDateTime({2015, 2, 29, 0, 0, 0, 0}), OrvalisError);
    EXPECT_THROW(EncodeDateTime({2015, 2, 28, 24, 0, 0, 0}), OrvalisError);
}

} // namespace

// The UT of a local time on 0001-01-01 east of Greenwich falls in year 0, and one on
// 9999-12-31 west of it in year 10000: both keep their date.
TEST(IsoUtcText, KeepsTheDateOfEveryYear) {
    struct TCase {
        TDateTimeFields Ut;
        const char* Text;
    };
    const TCase cases[] = {
        {{2021, 7, 15, 21, 30, 24, 400}, "2021-07-15T21:30:24Z"},
        {{0, 12, 31, 23, 30, 0, 0}, "0000-12-31T23:30:00Z"},
        {{10000, 1, 1, 0, 30, 5, 0}, "+10000-01-01T00:30:05Z"},
        {{-1, 1, 1, 0, 0, 0, 0}, "-0001-01-01T00:00:00Z"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IsoUtcText(c.Ut), c.Text);
    }
}
