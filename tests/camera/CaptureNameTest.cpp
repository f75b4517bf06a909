#include "CameraTestSupport.h"

#include "camera/CaptureName.h"

namespace {

struct TNameCase {
    const char* Name;
    std::vector<int> Expected; // UTC: year, month, day, hour, minute, second; empty: none
};

TEST(CaptureName, TimesWrittenInFileNamesAreReadAsUtc) {
    const TNameCase cases[] = {
        {"2021-07-15-2130_4-Jupiter.tif", {2021, 7, 15, 21, 30, 24}},
        {"/data/2021-07-15/2021-07-15-2359_9-Saturn-RGB.png", {2021, 7, 15, 23, 59, 54}},
        {"2021-07-15-2130_0.png", {2021, 7, 15, 21, 30, 0}},
        {"Jupiter_20210715_213024.ser", {2021, 7, 15, 21, 30, 24}},
        {"20210715_213024_L.fits", {2021, 7, 15, 21, 30, 24}},
        {"IMG_20210715_213024.jpg", {2021, 7, 15, 21, 30, 24}},
        {"2021-07-15_21-30-24.ser", {2021, 7, 15, 21, 30, 24}},
        {"Mars_2021-07-15_21-30-24Z.png", {2021, 7, 15, 21, 30, 24}},
        {"20210715_213024UTC.png", {2021, 7, 15, 21, 30, 24}},
        {"20210715_233024+0200.png", {2021, 7, 15, 21, 30, 24}},
        {"2021-07-15_16-00-24-05:30.png", {2021, 7, 15, 21, 30, 24}},
        {"20210716_013024_+04:00.png", {2021, 7, 15, 21, 30, 24}},
        {"20210715_213024-0001.png", {2021, 7, 15, 21, 30, 24}}, // a counter, no zone
        {"20210716_113024+1400.png", {2021, 7, 15, 21, 30, 24}}, // the easternmost zone
        // A zone on the quarter hours beyond any on Earth: no time rather than UTC.
        {"20210715_213024+1500.png", {}},
        {"2021-07-15_21-30-24-14:15.png", {}},
        // Names that merely hold digits, or no real instant.
        {"DSC01234.JPG", {}},
        {"frame_000123456.tif", {}},
        {"120210715_213024.png", {}},
        {"20210715_2130241.png", {}},
        {"2021-07-15-2130_45.tif", {}},
        {"20210230_213024.png", {}},
        {"2021-07-15-2460_0.png", {}},
        {"20211315_101010.png", {}},
        {"00000000_000000.png", {}},
        {"2021-07-15.png", {}},
        {"", {}},
    };
    for (const TNameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto time = CaptureTimeFromName(c.Name);
        ASSERT_EQ(time.has_value(), !c.Expected.empty());
        if (!time)
            continue;
        EXPECT_EQ(time->Source, TTimeSource::Name);
        EXPECT_FALSE(time->LocalWallClock);
        const auto& e = c.Expected;
        camtest::ExpectInstant(time->Value, e[0], e[1], e[2], e[3], e[4], e[5]);
    }
}

} // namespace
