#include "CameraTestSupport.h"

#include "astro/OrvalisError.h"
#include "camera/FitsFacts.h"

namespace {

struct TTimeCase {
    const char* Name;
    TFitsKeywords Keywords;
    std::vector<int> Expected; // year, month, day, hour, minute, second, millisecond
};

// Every way a header gives its time ends at the middle of the exposure, UTC.
TEST(FitsFacts, HeaderTimesGiveTheMiddleOfTheExposure) {
    const TTimeCase cases[] = {
        {"StartOnly", {{"DATE-OBS", "2021-07-15T21:30:24"}}, {2021, 7, 15, 21, 30, 24, 0}},
        {"StartWithZ", {{"DATE-OBS", "2021-07-15T21:30:24.250Z"}}, {2021, 7, 15, 21, 30, 24, 250}},
        {"StartAndExposure",
         {{"DATE-OBS", "2021-07-15T21:30:24"}, {"EXPTIME", "60"}},
         {2021, 7, 15, 21, 30, 54, 0}},
        {"ExposureAsExposure",
         {{"DATE-OBS", "2021-07-15T23:59:50"}, {"EXPOSURE", "2.0E1"}},
         {2021, 7, 16, 0, 0, 0, 0}},
        {"StartAndEnd",
         {{"DATE-OBS", "2021-07-15T21:30:00"}, {"DATE-END", "2021-07-15T21:32:00"}},
         {2021, 7, 15, 21, 31, 0, 0}},
        {"AverageWins",
         {{"DATE-OBS", "2021-07-15T21:30:00"},
          {"DATE-AVG", "2021-07-15T21:30:40.5"},
          {"EXPTIME", "600"}},
         {2021, 7, 15, 21, 30, 40, 500}},
        {"BareDateAndTimeObs",
         {{"DATE-OBS", "2021-07-15"}, {"TIME-OBS", "21:30:24"}},
         {2021, 7, 15, 21, 30, 24, 0}},
        {"OldDateAndUt", {{"DATE-OBS", "15/07/98"}, {"UT", "01:02:03"}}, {1998, 7, 15, 1, 2, 3, 0}},
    };
    for (const TTimeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCaptureFacts facts = FactsFromFitsKeywords(c.Keywords);
        ASSERT_TRUE(facts.Time);
        EXPECT_EQ(facts.Time->Source, TTimeSource::Fits);
        EXPECT_FALSE(facts.Time->LocalWallClock);
        const auto& e = c.Expected;
        camtest::ExpectInstant(facts.Time->Value, e[0], e[1], e[2], e[3], e[4], e[5], e[6]);
    }
    EXPECT_FALSE(FactsFromFitsKeywords({{"EXPTIME", "10"}}).Time);
}

TEST(FitsFacts, ATimeThatDoesNotParseNamesItsKeyword) {
    const std::pair<TFitsKeywords, std::string> cases[] = {
        {{{"DATE-OBS", "2021-02-30T10:00:00"}}, "DATE-OBS \"2021-02-30T10:00:00\""},
        {{{"DATE-OBS", "2021-07-15T25:00:00"}}, "DATE-OBS"},
        {{{"DATE-OBS", "tonight"}}, "DATE-OBS \"tonight\""},
        {{{"DATE-OBS", "2021-07-15"}, {"TIME-OBS", "9h30"}}, "TIME-OBS \"9h30\""},
        {{{"DATE-OBS", "2021-07-15T21:30:00"}, {"DATE-END", "soon"}}, "DATE-END \"soon\""},
        {{{"DATE-AVG", "2021-7-15T21:30:00"}}, "DATE-AVG"},
        {{{"DATE-OBS", "2021-07-15T21:30:00"}, {"EXPTIME", "1E300"}}, "EXPTIME \"1E300\""},
        {{{"DATE-OBS", "2021-07-15T21:30:00"}, {"EXPOSURE", "-60"}}, "EXPOSURE \"-60\""},
    };
    for (const auto& [keywords, message] : cases) {
        SCOPED_TRACE(message);
        try {
            FactsFromFitsKeywords(keywords);
            ADD_FAILURE() << "parsed";
        } catch (const OrvalisError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

TEST(FitsFacts, CameraOpticsSiteAndNamesAreTakenAsWritten) {
    const TCaptureFacts facts = FactsFromFitsKeywords({
        {"XPIXSZ", "5.8"},
        {"YPIXSZ", "5.8"},
        {"XBINNING", "2"},
        {"APTDIA", "355.6"},
        {"FOCALLEN", "3910"},
        {"SITELONG", "-3 41 30"},
        {"SITELAT", "40:24:00"},
        {"OBJECT", "saturn"},
        {"INSTRUME", "ZWO ASI462MC"},
        {"TELESCOP", "C14"},
        {"OBSERVER", "Someone"},
    });
    EXPECT_EQ(facts.PixelWidth_um, 5.8); // binned 2 x 2.9 µm, as the header writes it
    EXPECT_EQ(facts.PixelHeight_um, 5.8);
    EXPECT_EQ(facts.Binning, 2);
    EXPECT_EQ(facts.Aperture_mm, 355.6);
    EXPECT_EQ(facts.FocalLength_mm, 3910);
    ASSERT_TRUE(facts.Longitude_deg && facts.Latitude_deg);
    EXPECT_NEAR(*facts.Longitude_deg, -(3 + 41.5 / 60), 1e-12);
    EXPECT_NEAR(*facts.Latitude_deg, 40.4, 1e-12);
    EXPECT_EQ(facts.TargetIndex, 5); // the globe of Saturn
    EXPECT_EQ(facts.Object, "saturn");
    EXPECT_EQ(facts.Instrument, "ZWO ASI462MC");
    EXPECT_EQ(facts.Telescope, "C14");
    EXPECT_EQ(facts.Observer, "Someone");

    const TCaptureFacts plain = FactsFromFitsKeywords(
        {{"SITELONG", "12.5"}, {"SITELAT", "-33.25"}, {"OBJECT", "M 42"}, {"XPIXSZ", "n/a"}});
    EXPECT_EQ(plain.Longitude_deg, 12.5);
    EXPECT_EQ(plain.Latitude_deg, -33.25);
    EXPECT_FALSE(plain.TargetIndex);
    EXPECT_FALSE(plain.PixelWidth_um);
    EXPECT_FALSE(plain.Time);
}

} // namespace
