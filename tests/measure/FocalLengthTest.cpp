#include "measure/FocalLength.h"

#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"

#include <gtest/gtest.h>

namespace {

class FocalLengthTest : public ::testing::Test {
protected:
    void SetUp() override { SetDecimalSeparator("."); }
    void TearDown() override { SetDecimalSeparator("."); }
};

TEST(CalcPointLength, TruncatesTheDistance) {
    struct Case {
        TPoint P1, P2;
        int Expected;
    };
    const Case cases[] = {
        {{0, 0}, {3, 4}, 5},             // exact
        {{0, 0}, {1, 1}, 1},             // 1.41
        {{0, 0}, {2, 2}, 2},             // 2.83: truncated, not rounded to 3
        {{10, 20}, {10, 20}, 0},         // same pixel
        {{400, 0}, {0, 0}, 400},         // order does not matter
        {{0, 0}, {60000, 60000}, 84852}, // 84852.8: squares beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.P1.X << "," << c.P1.Y << ")-(" << c.P2.X << "," << c.P2.Y << ")");
        EXPECT_EQ(CalcPointLength(c.P1, c.P2), c.Expected);
    }
}

struct FocalLengthCase {
    const char* Name;
    TPoint P1, P2;
    double ADArcSec;
    const char* PixelSize;
    const char* Aperture;
    const char* Expected;
};

// 206265 x L x pixel(mm) / ADArcSec, by hand. The half cases use exact binary values
// (pixel size 1000 um = 1 mm): 206265 / 82506 = 2.5, / 27502 = 7.5, / 30 = 6875.5.
const FocalLengthCase FocalLengthCases[] = {
    {"WorkedExample", {0, 0}, {400, 0}, 40.0, "3.75", "203", "FL = 7735mm (F/38.1)"},
    {"PointsOnTheAxesArePlaced", {0, 0}, {0, 400}, 40.0, "3.75", "203", "FL = 7735mm (F/38.1)"},
    {"SamePixelReadsNoText", {5, 5}, {5, 5}, 40.0, "abc", "abc", "FL = 0mm (F/0.0)"},
    {"SamePixelWithoutDiameter", {0, 0}, {0, 0}, 0.0, "", "", "FL = 0mm (F/0.0)"},
    {"HalfDownToEven", {0, 0}, {1, 0}, 82506, "1000", "1", "FL = 2mm (F/2.0)"},
    {"HalfUpToEven", {0, 0}, {1, 0}, 27502, "1000", "1", "FL = 8mm (F/8.0)"},
    {"LargeHalfToEven", {0, 0}, {1, 0}, 30, "1000", "200", "FL = 6876mm (F/34.4)"},
    {"HexadecimalAperture", {0, 0}, {400, 0}, 40.0, "3.75", "$CB", "FL = 7735mm (F/38.1)"},
};

void PrintTo(const FocalLengthCase& c, std::ostream* os) {
    *os << c.Name;
}

class CompositeFocalLengthTest : public FocalLengthTest,
                                 public ::testing::WithParamInterface<FocalLengthCase> {};

TEST_P(CompositeFocalLengthTest, GivesTheLabelText) {
    const FocalLengthCase& c = GetParam();
    const auto result =
        CompositeFocalLength(c.P1, c.P2, c.ADArcSec, ReadOptics(c.PixelSize, c.Aperture));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(CompositeFLText(*result), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompositeFocalLengthTest, ::testing::ValuesIn(FocalLengthCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FocalLengthTest, WorkedExampleNumbers) {
    const auto result = CompositeFocalLength({0, 0}, {400, 0}, 40.0, ReadOptics("3.75", "203"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->FocalLengthMm, 7735);                // 7734.9375 rounded
    EXPECT_NEAR(result->FocalRatio, 7735.0L / 203, 1e-15); // 38.10...
}

TEST_F(FocalLengthTest, NothingWhileAPointIsUnset) {
    const TPoint placed{10, 10};
    const TPoint unset_points[] = {{-1, 10}, {10, -1}, {-1, -1}};
    for (const TPoint& unset : unset_points) {
        SCOPED_TRACE(testing::Message() << "(" << unset.X << "," << unset.Y << ")");
        EXPECT_FALSE(CompositeFocalLength(unset, placed, 40.0, ReadOptics("abc", "")).has_value());
        EXPECT_FALSE(CompositeFocalLength(placed, unset, 40.0, ReadOptics("abc", "")).has_value());
    }
}

TEST_F(FocalLengthTest, ReportsEachFailure) {
    struct Case {
        const char* Name;
        double ADArcSec;
        const char* PixelSize;
        const char* Aperture;
        const char* Message;
    };
    const char* const by_zero = "Floating point division by zero";
    const Case cases[] = {
        {"PixelSizeNoNumber", 40, "abc", "203", "'abc' is not a valid floating point value"},
        {"PixelSizeEmpty", 40, "", "203", "'' is not a valid floating point value"},
        {"PixelSizeZero", 40, "0", "203", by_zero},
        {"NoDiameterYet", 0, "3.75", "203", by_zero},
        {"ApertureZero", 40, "3.75", "0", by_zero},
        {"ApertureWithFraction", 40, "3.75", "203.5", by_zero},
        {"ApertureEmpty", 40, "3.75", "", by_zero},
        {"BeyondThirtyTwoBits", 40, "1e12", "203", "Floating point overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            CompositeFocalLength({0, 0}, {400, 0}, c.ADArcSec, ReadOptics(c.PixelSize, c.Aperture));
            ADD_FAILURE() << "no failure";
        } catch (const OrvalisError& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
}

TEST_F(FocalLengthTest, UsesTheUsersDecimalSeparator) {
    SetDecimalSeparator(",");
    const auto result = CompositeFocalLength({0, 0}, {400, 0}, 40.0, ReadOptics("3,75", "203"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(CompositeFLText(*result), "FL = 7735mm (F/38,1)");
}

TEST(RotatePoint, TurnsClockwiseOnTheScreen) {
    struct Case {
        TPoint P;
        long double AngleDeg;
        TPoint Expected; // by hand about C = (100, 50)
    };
    const TPoint C{100, 50};
    const Case cases[] = {
        {{120, 50}, 0, {120, 50}},   {{120, 50}, 90, {100, 70}}, {{120, 50}, 180, {80, 50}},
        {{120, 50}, -90, {100, 30}}, {{120, 50}, 30, {117, 60}}, // 117.32, 60.00
        {{110, 50}, 45, {107, 57}},                              // 107.07, 57.07
        {{100, 50}, 33, {100, 50}},                              // the centre stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.P.X << "," << c.P.Y << ") by " << static_cast<double>(c.AngleDeg));
        const TPoint turned = RotatePoint(c.P, C, c.AngleDeg);
        EXPECT_EQ(turned.X, c.Expected.X);
        EXPECT_EQ(turned.Y, c.Expected.Y);
    }
}

} // namespace
