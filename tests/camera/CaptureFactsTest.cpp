#include "camera/CaptureFacts.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureFacts, ObjectNamesOneOfTheTargets) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"Sun", 0},
        {"MERCURY", 1},
        {"venus", 2},
        {"Mars", 3},
        {" Jupiter ", 4},
        {"Saturn", 5},
        {"Saturn(includes rings)", 6},
        {"saturn (excludes rings)", 5},
        {"Moon", std::nullopt},
        {"M42", std::nullopt},
        {"", std::nullopt},
        {"Jupiter and moons", std::nullopt},
    };
    for (const auto& [object, index] : cases) {
        SCOPED_TRACE(object);
        EXPECT_EQ(TargetIndexFromObject(object), index);
    }
}

TEST(CaptureFacts, MergingKeepsWhatIsKnownAndFillsTheRest) {
    TCaptureFacts header;
    header.Time = TCaptureTime{44000.5, TTimeSource::Fits, false};
    header.PixelWidth_um = 2.9;
    TCaptureFacts name;
    name.Time = TCaptureTime{44000.25, TTimeSource::Name, false};
    name.PixelWidth_um = 3.75;
    name.FocalLength_mm = 4000;
    name.Telescope = "C11";
    const TCaptureFacts merged = MergedFacts(header, name);
    ASSERT_TRUE(merged.Time);
    EXPECT_EQ(merged.Time->Source, TTimeSource::Fits);
    EXPECT_EQ(merged.PixelWidth_um, 2.9);
    EXPECT_EQ(merged.FocalLength_mm, 4000);
    EXPECT_EQ(merged.Telescope, "C11");
    EXPECT_STREQ(TimeSourceName(TTimeSource::Exif), "exif");
}

} // namespace
