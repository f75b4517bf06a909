#include "astro/NumberFormat.h"
#include "TestSupport.h"
#include "astro/OrvalisError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FormatCase {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

TEST(Format, RendersEachConversion) {
    // Expected texts follow C printf with the same conversions; ties of %f are exact binary
    // halves, which round to even (0.125 -> 0.12, 2.5 -> 2).
    const FormatCase cases[] = {
        {"%d", {42LL}, "42"},
        {"%.d", {0LL}, "0"},
        {"%.2d", {5LL}, "05"},
        {"%.2d", {-5LL}, "-05"},
        {"%.2d", {123LL}, "123"},
        {"%.2f", {0.125L}, "0.12"},
        {"%.0f", {2.5L}, "2"},
        {"%.5f°", {-12.3456789L}, "-12.34568°"},
        {"%f", {1.5L}, "1.500000"},
        {"%s (%s, line %d)", {std::string("a"), std::string("b.c"), 7LL}, "a (b.c, line 7)"},
        {" Diameter : %s  Magnitude : %.2f  Phase : %.1f%%",
         {std::string("44.60\""), -2.3249L, 99.84L},
         " Diameter : 44.60\"  Magnitude : -2.32  Phase : 99.8%"},
        {"FL = %dmm (F/%.1f)", {7735LL, 38.1L}, "FL = 7735mm (F/38.1)"},
        {"no conversion ° left", {}, "no conversion ° left"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(c.format, c.args), c.expected);
    }
}

TEST(Format, UsesTheDecimalSeparatorForFixedPointOnly) {
    SeparatorGuard comma(",");
    EXPECT_EQ(Format("%.2f / %d / %s", {3.14159L, 1234LL, std::string("1.5")}),
              "3,14 / 1234 / 1.5");
}

TEST(Format, RejectsMissingOrMismatchedArguments) {
    const FormatCase cases[] = {
        {"%d", {}, ""},    {"%d %d", {1LL}, ""}, {"%d", {1.0L}, ""},       {"%.1f", {1LL}, ""},
        {"%s", {1LL}, ""}, {"%q", {1LL}, ""},    {"ends in %", {1LL}, ""}, {"%.2", {1LL}, ""},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        try {
            Format(c.format, c.args);
            ADD_FAILURE() << "no exception";
        } catch (const OrvalisError& error) {
            EXPECT_EQ(error.what(), "Format '" + std::string(c.format) +
                                        "' invalid or incompatible with argument");
        }
    }
}

TEST(StrToFloat, AcceptsWhatAUserTypes) {
    const struct {
        const char* text;
        long double expected;
    } cases[] = {
        {"127.031863", 127.031863L},
        {" 12.5 ", 12.5L},
        {"\t-0.5", -0.5L},
        {"+3", 3.0L},
        {".5", 0.5L},
        {"5.", 5.0L},
        {"1e3", 1000.0L},
        {"-1.5E-2", -0.015L},
        {"0", 0.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToFloat(c.text), c.expected);
    }
}

TEST(StrToFloat, RejectsAnythingElseWithTheTextInTheMessage) {
    const char* cases[] = {"",     "  ",  "abc", "1.2.3", "1e", "e5", "--1", "1 2",
                           "0x10", "inf", "nan", "1,5",   ".",  "-",  "1e+", "5 m"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            StrToFloat(text);
            ADD_FAILURE() << "no exception";
        } catch (const OrvalisError& error) {
            EXPECT_EQ(error.what(),
                      "'" + std::string(text) + "' is not a valid floating point value");
        }
    }
}

TEST(StrToFloat, ReadsTheUsersDecimalComma) {
    SeparatorGuard comma(",");
    EXPECT_EQ(StrToFloat(" 3,75 "), 3.75L);
    EXPECT_EQ(StrToFloat("-1,5e1"), -15.0L);
    EXPECT_THROW(StrToFloat("3.75"), OrvalisError);
}

TEST(TryStrToInt, ReadsDecimalAndHexadecimal) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"  7", 7},
        {"-17", -17},
        {"+8", 8},
        {"$1F", 31},
        {"0x10", 16},
        {"0X1a", 26},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"0", 0},
        {"007", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int value = -99;
        EXPECT_TRUE(TryStrToInt(c.text, value));
        EXPECT_EQ(value, c.expected);
    }
}

TEST(TryStrToInt, RejectsNonIntegersAndLeavesTheValue) {
    const char* cases[] = {"",           "abc",         "12abc", "42 ",  "4.5",
                           "2147483648", "-2147483649", "0x",    "$",    "0xFFFFFFFF",
                           "1e3",        "--1",         "- 1",   "0x-1", "99999999999999999999"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        int value = -99;
        EXPECT_FALSE(TryStrToInt(text, value));
        EXPECT_EQ(value, -99);
    }
}

} // namespace
