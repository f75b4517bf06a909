#include "workflow/FileNameBytes.h"

#include <gtest/gtest.h>

namespace {

// Every name survives the trip through a QString byte for byte; valid UTF-8 becomes its
// characters, anything else (a Latin-1 byte, overlong forms, an encoded surrogate, a cut
// sequence) the escaped bytes, printed as \xNN.
TEST(FileNameBytes, RoundTripsAnyBytesAndPrintsThemSafely) {
    struct TCase {
        std::string Bytes;
        const char16_t* Text; // nullptr: only the round trip and the printed form are checked
        const char* Printed;
    };
    const TCase cases[] = {
        {"plain.png", u"plain.png", "plain.png"},
        {"caf\xC3\xA9 \xF0\x9F\x8C\x95.png", u"café 🌕.png", "caf\xC3\xA9 \xF0\x9F\x8C\x95.png"},
        {"caf\xE9.png", nullptr, "caf\\xE9.png"},
        {"\xC0\xAF", nullptr, "\\xC0\\xAF"},                   // overlong "/"
        {"\xED\xA0\x80", nullptr, "\\xED\\xA0\\x80"},          // an encoded surrogate
        {"\xF4\x90\x80\x80", nullptr, "\\xF4\\x90\\x80\\x80"}, // past U+10FFFF
        {"cut\xE2\x82", nullptr, "cut\\xE2\\x82"},
        {"\x1B]0;x\x07 a\\b \xC2\x9B", nullptr, "\\x1B]0;x\\x07 a\\\\b \\x9B"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Printed);
        const QString name = FileNameFromBytes(c.Bytes);
        if (c.Text != nullptr) {
            EXPECT_EQ(name, QString::fromUtf16(c.Text));
        }
        EXPECT_EQ(FileNameBytes(name), c.Bytes);
        EXPECT_EQ(PrintableFileName(name), c.Printed);
    }
}

} // namespace
