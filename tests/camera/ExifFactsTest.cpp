#include "CameraTestSupport.h"
#include "support/ExifTestFiles.h"

#include "astro/OrvalisError.h"
#include "camera/ExifFacts.h"

#include <map>

namespace {

using Bytes = std::vector<uint8_t>;

// A small JPEG whose EXIF block holds `tags` (exiv2 keys to texts), written by exiv2.
Bytes JpegWithExif(const std::map<std::string, std::string>& tags) {
    return exiffile_test::JpegWithExif(camtest::Noise(16, 16, CV_8UC3), tags);
}

TEST(ExifFacts, OriginalTimeWithFractionAndOffsetIsUtc) {
    const TCaptureFacts facts = ReadExifFacts(JpegWithExif({
        {"Exif.Photo.DateTimeOriginal", "2021:07:15 23:30:24"},
        {"Exif.Photo.SubSecTimeOriginal", "25"},
        {"Exif.Photo.OffsetTimeOriginal", "+02:00"},
        {"Exif.Image.DateTime", "2022:01:01 00:00:00"}, // edited later: not the capture
    }));
    ASSERT_TRUE(facts.Time);
    EXPECT_EQ(facts.Time->Source, TTimeSource::Exif);
    EXPECT_FALSE(facts.Time->LocalWallClock);
    camtest::ExpectInstant(facts.Time->Value, 2021, 7, 15, 21, 30, 24, 250);
}

TEST(ExifFacts, ATimeWithoutZoneIsTheLocalWallClock) {
    const TCaptureFacts facts =
        ReadExifFacts(JpegWithExif({{"Exif.Photo.DateTimeOriginal", "2021:07:15 23:30:24"}}));
    ASSERT_TRUE(facts.Time);
    EXPECT_TRUE(facts.Time->LocalWallClock);
    camtest::ExpectInstant(facts.Time->Value, 2021, 7, 15, 23, 30, 24);
}

TEST(ExifFacts, NoTimeFromFilesWithoutOne) {
    const std::pair<const char*, Bytes> cases[] = {
        {"NoExif", JpegWithExif({})},
        {"OnlyModified", JpegWithExif({{"Exif.Image.DateTime", "2021:07:15 23:30:24"}})},
        {"ClockNeverSet", JpegWithExif({{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}})},
        {"NoPicture", Bytes(100, 'x')},
        // Found by fuzzing: exiv2 ends its reading of this WebP with std::overflow_error.
        {"SizeOverflowingExiv2", camtest::ReadTestData("webp-size-overflow.webp")},
        {"Empty", Bytes()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadExifFacts(bytes).Time);
    }
}

TEST(ExifFacts, ATimeThatDoesNotParseSaysWhich) {
    const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
        {{{"Exif.Photo.DateTimeOriginal", "2021:02:30 23:30:24"}}, "DateTimeOriginal"},
        {{{"Exif.Photo.DateTimeOriginal", "15.07.2021 23:30"}}, "\"15.07.2021 23:30\""},
        {{{"Exif.Photo.DateTimeOriginal", "2021:07:15 23:30:24"},
          {"Exif.Photo.OffsetTimeOriginal", "CEST"}},
         "OffsetTimeOriginal \"CEST\""},
    };
    for (const auto& [tags, message] : cases) {
        SCOPED_TRACE(message);
        try {
            ReadExifFacts(JpegWithExif(tags));
            ADD_FAILURE() << "parsed";
        } catch (const OrvalisError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

} // namespace
