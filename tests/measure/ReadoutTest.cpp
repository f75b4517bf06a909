#include "measure/Readout.h"

#include "astro/AstroAngleUnit.h"
#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"
#include "support/ReferenceReadouts.h"

#include <gtest/gtest.h>

namespace {

class ReadoutTest : public ::testing::Test {
protected:
    void SetUp() override { SetDecimalSeparator("."); }
    void TearDown() override { SetDecimalSeparator("."); }
};

class ReferenceReadoutTest : public ReadoutTest,
                             public ::testing::WithParamInterface<TReferenceReadout> {};

TEST_P(ReferenceReadoutTest, GivesTheReferenceTexts) {
    const TReferenceReadout& r = GetParam();
    PinTimeZone(r.Zone);
    const auto instant = ReadoutInstant(r.Year, r.Month, r.Day, r.Hour, r.Minute);
    ASSERT_TRUE(instant.has_value());
    const TReadout readout = ComputeReadout(*instant, r.TargetIndex, r.Longitude, r.Latitude);
    EXPECT_EQ(readout.Physical, r.Physical);
    EXPECT_EQ(readout.System, r.System);
    EXPECT_NEAR(readout.ADArcSec, r.ADArcSec, ArcSecTolerance);
}

INSTANTIATE_TEST_SUITE_P(Reference, ReferenceReadoutTest, ::testing::ValuesIn(ReferenceReadouts),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReadoutTest, TargetTableOrderAndPlanetNumbers) {
    const char* const texts[] = {"Sun",
                                 "Mercury",
                                 "Venus",
                                 "Mars",
                                 "Jupiter",
                                 "Saturn(excludes rings)",
                                 "Saturn(includes rings)"};
    const int planets[] = {0, 1, 2, 4, 5, 6, 6}; // Mars is 4: 3 is the Earth
    for (int i = 0; i < TargetCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(Targets()[i].Text, texts[i]);
        EXPECT_EQ(Targets()[i].PlanetNumber, planets[i]);
    }
}

TEST_F(ReadoutTest, InstantsThatDoNotExist) {
    struct Case {
        int Year, Month, Day, Hour, Minute;
        bool Exists;
    };
    const Case cases[] = {
        {2014, 2, 30, 0, 0, false},   {2014, 4, 31, 12, 0, false}, {2015, 2, 29, 0, 0, false},
        {2014, 2, 28, 24, 0, false},  {2014, 2, 28, 0, 60, false}, {2016, 2, 29, 0, 0, true},
        {2014, 12, 31, 23, 59, true},
    };
    PinTimeZone("Asia/Seoul");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Year << "-" << c.Month << "-" << c.Day << " " << c.Hour
                                        << ":" << c.Minute);
        EXPECT_EQ(ReadoutInstant(c.Year, c.Month, c.Day, c.Hour, c.Minute).has_value(), c.Exists);
    }
}

// A file's UT instant and the window's local minute of it give the readout one instant: the
// same day number to the bit, whatever the zone; a file's seconds move it on by their share.
TEST_F(ReadoutTest, AFilesInstantIsTheWindowsMinuteOfIt) {
    const TDateTimeFields instants[] = {{2015, 3, 1, 0, 0, 0, 0}, {2021, 7, 15, 21, 30, 0, 0}};
    for (const char* zone : {"Asia/Seoul", "UTC", "America/New_York"}) {
        PinTimeZone(zone);
        for (const TDateTimeFields& ut : instants) {
            SCOPED_TRACE(testing::Message() << zone << " " << ut.Month << "-" << ut.Day);
            const TDateTimeFields local = DecodeDateTime(UTToLocalTime(EncodeDateTime(ut)));
            const std::optional<TReadoutInstant> minute =
                ReadoutInstant(local.Year, local.Month, local.Day, local.Hour, local.Minute);
            ASSERT_TRUE(minute);
            const TReadoutInstant file = ReadoutInstantAt(EncodeDateTime(ut));
            EXPECT_EQ(file.Day, minute->Day);
            EXPECT_EQ(IsoUtcText(file.UT), IsoUtcText(minute->UT));
            TDateTimeFields later = ut;
            later.Second = 30;
            EXPECT_NEAR(ReadoutInstantAt(EncodeDateTime(later)).Day - minute->Day, 30.0 / 86400,
                        1e-9); // a double day near 8000 resolves 1e-12 days
        }
    }
}

TEST_F(ReadoutTest, UniversalTimeTextInTheLocalesFormat) {
    struct Case {
        const char* Zone;
        int Year, Month, Day, Hour, Minute; // local
        const char* Locale;
        const char* Expected;
    };
    const Case cases[] = {
        {"Asia/Seoul", 2015, 3, 1, 9, 0, "C", " 1 Mar 2015"}, // midnight UT: the date only
        {"Asia/Seoul", 2015, 3, 1, 9, 0, "en_US", " 3/1/15"},
        {"Europe/Berlin", 2021, 7, 15, 23, 30, "C", " 15 Jul 2021 21:30:00"},
        {"Europe/Berlin", 2021, 7, 15, 23, 30, "en_US", " 7/15/21 9:30:00 PM"},
        {"Europe/Berlin", 2021, 7, 15, 23, 30, "de_DE", " 15.07.21 21:30:00"},
        {"Europe/Berlin", 2021, 1, 1, 0, 30, "C", " 31 Dec 2020 23:30:00"}, // winter time
        {"UTC", 1, 1, 1, 0, 0, "C", " 1 Jan 0001"},
        {"Asia/Tokyo", 1, 1, 1, 9, 48, "C", " 1 Jan 0001 00:29:01"},   // local mean time
        {"Asia/Tokyo", 1, 1, 1, 0, 30, "C", " 31 Dec -0001 15:11:01"}, // year 0 is 1 BC
        {"America/New_York", 9999, 12, 31, 23, 30, "C", " 1 Jan 10000 04:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Zone << " " << c.Locale);
        PinTimeZone(c.Zone);
        const auto instant = ReadoutInstant(c.Year, c.Month, c.Day, c.Hour, c.Minute);
        ASSERT_TRUE(instant.has_value());
        EXPECT_EQ(UniversalTimeText(instant->UT, QLocale(QString::fromLatin1(c.Locale))),
                  c.Expected);
    }
}

TEST_F(ReadoutTest, ReportsTheFirstFailure) {
    PinTimeZone("Asia/Seoul");
    const auto instant = ReadoutInstant(2015, 3, 1, 9, 0);
    ASSERT_TRUE(instant.has_value());
    struct Case {
        int Target;
        const char* Longitude;
        const char* Latitude;
        const char* Message;
    };
    const Case cases[] = {
        {4, "127.031863", "", "'' is not a valid floating point value"},
        {4, "east", "north", "'east' is not a valid floating point value"}, // longitude first
        {0, "127,031863", "37.5", "'127,031863' is not a valid floating point value"},
        {7, "127.031863", "37.515230", "Target index 7 is out of range"},
        {-1, "127.031863", "37.515230", "Target index -1 is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        try {
            ComputeReadout(*instant, c.Target, c.Longitude, c.Latitude);
            ADD_FAILURE() << "no failure";
        } catch (const OrvalisError& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
}

TEST_F(ReadoutTest, DecimalCommaInTextsAndInput) {
    SetDecimalSeparator(",");
    PinTimeZone("Asia/Seoul");
    const auto instant = ReadoutInstant(2015, 3, 1, 9, 0);
    ASSERT_TRUE(instant.has_value());
    const TReadout readout = ComputeReadout(*instant, 4, "127,031863", "37,515230");
    // The Jupiter reference with the separator swapped.
    EXPECT_EQ(readout.Physical,
              " Diameter : 44,60\"  Magnitude : -2,32  Phase : 99,8%  Alt : -27° 23,98'");
    EXPECT_EQ(readout.System, " CM I : 19,4° CM II : 224,7° CM III : 139,3°");
}

} // namespace
