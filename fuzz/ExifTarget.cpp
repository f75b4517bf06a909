// Fuzz target: a picture file's bytes through the program's EXIF reader (exiv2 reads the
// whole file from memory): the capture time and its zone. The program's own refusals are
// the expected ends of a bad time; a crash, a sanitizer report, a hang, an exception of
// another kind or a time outside the reader's contract is a finding.

#include "FuzzSupport.h"

#include "astro/OrvalisError.h"
#include "camera/ExifFacts.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using fuzzsupport::Require;

// DateTimeOriginal's years, four digits, as days of the program's date-time value.
constexpr double FirstDay = -693593; // 0001-01-01
constexpr double LastDay = 2958466;  // 10000-01-01

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const TCaptureFacts facts = ReadExifFacts({data, size});
        if (facts.Time) {
            Require(std::isfinite(facts.Time->Value), "a time is finite");
            Require(facts.Time->Value >= FirstDay - 1 && facts.Time->Value <= LastDay + 1,
                    "a time lies within the years it can be written in");
            Require(facts.Time->Source == TTimeSource::Exif, "its source is EXIF");
        }
    } catch (const OrvalisError&) {
    }
    return 0;
}
