#include "cli/CommandLine.h"
#include "CliProcess.h"
#include "cli/ProcessTimeZone.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, TargetNames) {
    const struct {
        const char* Name;
        int Index;
    } cases[] = {
        {"sun", 0},
        {"SUN", 0},
        {"Mercury", 1},
        {"venus", 2},
        {"mars", 3},
        {"jupiter", 4},
        {"saturn", 5},
        {"saturn-rings", 6},
        {"Saturn(includes rings)", 6},
        {"saturn(EXCLUDES RINGS)", 5},
        {"0", 0},
        {"6", 6},
        {"7", -1},
        {"-1", -1},
        {"06", -1},
        {"earth", -1},
        {"", -1},
        {"Saturn", 5},
        {"saturn(includes rings) ", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TargetIndexFromName(c.Name), c.Index);
    }
}

// Without the options, the window's defaults, as its settings file declares them.
TEST(CommandLine, DefaultsAndTheGivenValues) {
    const TCliRequest defaults =
        ParseCommandLine({"measure", "a.png", "b.tif", "--target", "sun", "--time", "now"});
    EXPECT_EQ(defaults.Command, TCliCommand::Measure);
    EXPECT_EQ(defaults.Files, (QStringList{"a.png", "b.tif"}));
    EXPECT_FALSE(defaults.Time.has_value());
    EXPECT_EQ(defaults.Zone, TTimeZoneChoice::Machine);
    EXPECT_EQ(defaults.LongitudeText, "127.031863");
    EXPECT_EQ(defaults.LatitudeText, "37.515230");
    EXPECT_EQ(defaults.PixelSize_um, 3.75L);
    EXPECT_EQ(defaults.Aperture_mm, 203);
    EXPECT_FALSE(defaults.Json);
    EXPECT_TRUE(defaults.AnnotateFolder.isEmpty());

    const TCliRequest given =
        ParseCommandLine({"readout", "--target", "2", "--time", "2016-02-29T23:59", "--tz",
                          "Europe/Berlin", "--lon", "-0.1275", "--lat", "51.507", "--json"});
    EXPECT_EQ(given.Command, TCliCommand::Readout);
    EXPECT_EQ(given.TargetIndex, 2);
    ASSERT_TRUE(given.Time.has_value());
    EXPECT_EQ(given.Time->Year, 2016);
    EXPECT_EQ(given.Time->Month, 2);
    EXPECT_EQ(given.Time->Day, 29);
    EXPECT_EQ(given.Time->Hour, 23);
    EXPECT_EQ(given.Time->Minute, 59);
    EXPECT_EQ(given.Zone, TTimeZoneChoice::Named);
    EXPECT_EQ(given.ZoneName, "Europe/Berlin");
    EXPECT_EQ(given.LongitudeText, "-0.1275"); // the digits as typed
    EXPECT_TRUE(given.Json);
}

// Only zone files the C library can load; it would read anything else as UTC without a word.
TEST(ProcessTimeZone, KnownZones) {
    const struct {
        const char* Zone;
        bool Known;
    } cases[] = {
        {"Asia/Seoul", true},
        {"Europe/Berlin", true},
        {"America/Argentina/Buenos_Aires", true},
        {"UTC", true},
        {"Mars/Olympus", false},
        {"Asia", false},     // a folder
        {"zone.tab", false}, // a file of the database that is no zone
        {"/usr/share/zoneinfo/Asia/Seoul", false},
        {"../zoneinfo/Asia/Seoul", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Zone);
        EXPECT_EQ(IsKnownTimeZone(c.Zone), c.Known);
    }
}

} // namespace
