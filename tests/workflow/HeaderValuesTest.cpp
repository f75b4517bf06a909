#include "workflow/HeaderValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using TFact = std::optional<double> TCaptureFacts::*;
using TInput = std::optional<THeaderValue> THeaderInputs::*;

// One header value, and the text its input takes (nullptr: left out, the input keeps its own).
struct TCase {
    const char* What;
    TFact Fact;
    TInput Input;
    double Value;
    const char* Text;
};

const TCase Cases[] = {
    {"longitude in full", &TCaptureFacts::Longitude_deg, &THeaderInputs::Longitude_deg, 127.031863,
     "127.031863"},
    {"west at the edge", &TCaptureFacts::Longitude_deg, &THeaderInputs::Longitude_deg, -180,
     "-180"},
    {"longitude beyond", &TCaptureFacts::Longitude_deg, &THeaderInputs::Longitude_deg, 180.5,
     nullptr},
    {"south pole", &TCaptureFacts::Latitude_deg, &THeaderInputs::Latitude_deg, -90, "-90"},
    {"latitude beyond", &TCaptureFacts::Latitude_deg, &THeaderInputs::Latitude_deg, 91, nullptr},
    {"pixel size", &TCaptureFacts::PixelWidth_um, &THeaderInputs::PixelSize_um, 2.4, "2.4"},
    {"pixel size of a float card", &TCaptureFacts::PixelWidth_um, &THeaderInputs::PixelSize_um,
     double(3.76F), "3.76"},
    {"smallest pixel", &TCaptureFacts::PixelWidth_um, &THeaderInputs::PixelSize_um, 0.1, "0.1"},
    {"no pixel size", &TCaptureFacts::PixelWidth_um, &THeaderInputs::PixelSize_um, 0, nullptr},
    {"pixel size beyond", &TCaptureFacts::PixelWidth_um, &THeaderInputs::PixelSize_um, 100.5,
     nullptr},
    {"pixel size not a number", &TCaptureFacts::PixelWidth_um, &THeaderInputs::PixelSize_um,
     std::numeric_limits<double>::quiet_NaN(), nullptr},
    {"8-inch aperture", &TCaptureFacts::Aperture_mm, &THeaderInputs::Aperture_mm, 203.2, "203"},
    {"aperture half a millimetre up", &TCaptureFacts::Aperture_mm, &THeaderInputs::Aperture_mm,
     101.5, "102"},
    {"aperture rounding to nothing", &TCaptureFacts::Aperture_mm, &THeaderInputs::Aperture_mm, 0.4,
     nullptr},
    {"largest aperture", &TCaptureFacts::Aperture_mm, &THeaderInputs::Aperture_mm, 20000.4,
     "20000"},
    {"aperture beyond", &TCaptureFacts::Aperture_mm, &THeaderInputs::Aperture_mm, 1e12, nullptr},
    {"aperture infinite", &TCaptureFacts::Aperture_mm, &THeaderInputs::Aperture_mm,
     std::numeric_limits<double>::infinity(), nullptr},
    {"native focal length", &TCaptureFacts::FocalLength_mm, &THeaderInputs::NativeFocalLength_mm,
     2032.0, "2032"},
    {"native focal length beyond", &TCaptureFacts::FocalLength_mm,
     &THeaderInputs::NativeFocalLength_mm, 0.5, nullptr},
};

TEST(AcceptedHeaderValues, WithinTheInputsRangesAsTheFieldsShowThem) {
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        TCaptureFacts facts;
        facts.*c.Fact = c.Value;
        const std::optional<THeaderValue> accepted = AcceptedHeaderValues(facts).*c.Input;
        if (!c.Text) {
            EXPECT_FALSE(accepted) << accepted->Text;
            continue;
        }
        ASSERT_TRUE(accepted);
        EXPECT_EQ(accepted->Text, c.Text);
        EXPECT_EQ(accepted->Value, std::stold(c.Text)); // what a field reads from the text
    }
}

TEST(AcceptedHeaderValues, NothingForAFileThatSaysNothing) {
    const THeaderInputs accepted = AcceptedHeaderValues({});
    EXPECT_FALSE(accepted.Longitude_deg || accepted.Latitude_deg || accepted.PixelSize_um ||
                 accepted.Aperture_mm || accepted.NativeFocalLength_mm);
}

} // namespace
