#include "workflow/PictureOpening.h"

#include "astro/NumberFormat.h"
#include "imaging/DiskDetector.h"
#include "imaging/PictureDecoding.h"
#include "support/DiskScene.h"
#include "support/HostilePictureFiles.h"
#include "workflow/SettingsFile.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace {

// A grey disk of radius 40 px on a black 200 x 160 picture, encoded as a PNG file's bytes.
std::vector<std::uint8_t> DiskPng(bool with_disk = true) {
    cv::Mat picture(160, 200, CV_8UC3, cv::Scalar(0, 0, 0));
    if (with_disk) {
        cv::circle(picture, {100, 80}, 40, cv::Scalar(200, 200, 200), cv::FILLED);
    }
    std::vector<std::uint8_t> bytes;
    cv::imencode(".png", picture, bytes);
    return bytes;
}

TOpeningRequest Request() {
    TOpeningRequest request;
    request.ADArcSec = 40;
    request.Optics = ReadOptics(Settings::SensorPixelSize.Default, Settings::Aperture.Default);
    request.Precise = TPreciseRequest{JupiterTarget, *ReadoutInstant(2015, 3, 1, 9, 0)};
    return request;
}

} // namespace

TEST(PictureOpening, MeasuresADiskFromBytesInMemory) {
    const std::vector<std::uint8_t> bytes = DiskPng();
    const TOpening opening = OpenPicture(PictureBytes(bytes), Request());
    ASSERT_FALSE(opening.Failure) << opening.Failure->Message;
    EXPECT_EQ(opening.StoppedAt(), TOpeningStep::Done);
    EXPECT_EQ(opening.Bitmap.size(), QSize(200, 160));
    EXPECT_TRUE(opening.DiskFound());
    EXPECT_NEAR(opening.Box.center.x, 100, 1);
    // Points across the 81 px disk: 206265 x 81 x 0.00375 / 40 = 1566 mm.
    const int length = CalcPointLength(opening.Placement.Point1, opening.Placement.Point2);
    EXPECT_NEAR(length, 81, 2);
    ASSERT_TRUE(opening.FocalLength);
    EXPECT_NEAR(opening.FocalLength->FocalLengthMm, 206265.0 * length * 0.00375 / 40, 1);
}

// Each way out names its step: the front decides what to show of the steps before it.
TEST(PictureOpening, ReportsTheStepThatStoppedIt) {
    const TOpening missing = OpenPicture(PictureFile("/nonexistent/picture.png"), Request());
    ASSERT_TRUE(missing.Failure);
    EXPECT_EQ(missing.Failure->Step, TOpeningStep::WorkingImage); // the decoder read nothing
    EXPECT_EQ(missing.Failure->Message, NoPictureReadMessage);
    EXPECT_FALSE(missing.Completed(TOpeningStep::WorkingImage));

    TOpeningRequest no_number = Request();
    no_number.Optics = ReadOptics("abc", "203");
    const std::vector<std::uint8_t> bytes = DiskPng();
    const TOpening failed = OpenPicture(PictureBytes(bytes), no_number);
    ASSERT_TRUE(failed.Failure);
    EXPECT_EQ(failed.Failure->Step, TOpeningStep::FocalLength);
    EXPECT_EQ(failed.Failure->Message, "'abc' is not a valid floating point value");
    EXPECT_TRUE(failed.Completed(TOpeningStep::Points));
    EXPECT_FALSE(failed.Precise.Result); // the fit is kept, nothing is computed from it

    TOpeningRequest cancelled = Request();
    cancelled.Progress = [](TOpeningStep next, const TOpening& so_far) {
        return next != TOpeningStep::Detector || so_far.Bitmap.isNull();
    };
    const TOpening stopped = OpenPicture(PictureBytes(bytes), cancelled);
    EXPECT_FALSE(stopped.Failure);
    EXPECT_EQ(stopped.StoppedAt(), TOpeningStep::Detector);
    EXPECT_TRUE(stopped.Completed(TOpeningStep::WorkingImage));
    EXPECT_FALSE(stopped.DiskFound());
}

TEST(PictureOpening, TheLimbFitSaysWhyItHasNoResult) {
    const std::vector<std::uint8_t> bytes = DiskPng(false);
    const TOpening blank = OpenPicture(PictureBytes(bytes), Request());
    EXPECT_FALSE(blank.DiskFound());
    EXPECT_FALSE(blank.Precise.Fit);
    ASSERT_TRUE(blank.Precise.NoFit);
    EXPECT_EQ(*blank.Precise.NoFit, TLimbNoFit::NoBody);
    EXPECT_TRUE(blank.Precise.Failure.empty());
}

// A bitmap that nothing shows or writes gets no marks, a grey picture no bitmap at all, and
// the measurement stays the same.
TEST(PictureOpening, BitmapAndMarksOnlyWhereShownOrWritten) {
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        cv::Mat picture = cv::imdecode(DiskPng(), cv::IMREAD_UNCHANGED);
        if (grey) {
            cv::cvtColor(picture, picture, cv::COLOR_BGR2GRAY);
        }
        std::vector<std::uint8_t> bytes;
        cv::imencode(".png", picture, bytes);
        const TOpening marked = OpenPicture(PictureBytes(bytes), Request());
        TOpeningRequest bare = Request();
        bare.BitmapWanted = false;
        const TOpening unmarked = OpenPicture(PictureBytes(bytes), bare);
        ASSERT_EQ(unmarked.StoppedAt(), TOpeningStep::Done);
        ASSERT_TRUE(marked.FocalLength && unmarked.FocalLength);
        EXPECT_EQ(unmarked.FocalLength->FocalLengthMm, marked.FocalLength->FocalLengthMm);
        EXPECT_EQ(unmarked.Placement.Point1, marked.Placement.Point1);
        EXPECT_EQ(unmarked.Bitmap.isNull(), grey);
        if (grey) {
            continue;
        }
        EXPECT_NE(marked.Bitmap, unmarked.Bitmap);
        // Unmarked, the bitmap holds only the picture's own greys.
        const QImage shown = unmarked.Bitmap.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                ASSERT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel))
                    << x << ", " << y;
            }
        }
    }
}

// The pictures the tests have always measured, 8-bit and 16-bit exposed to most of its range:
// the specified conversion, the specified box and its focal length, whatever the levels rule
// reads from them.
TEST(PictureOpening, KeepsTheSpecifiedBoxOfWellExposedPictures) {
    const auto rendered = [](int depth, int channels) {
        return RenderSyntheticPlanet(OffGridDiskScene(50, 1.5, depth, channels));
    };
    const struct {
        const char* name;
        cv::Mat picture;
    } cases[] = {
        {"disk png", cv::imdecode(DiskPng(), cv::IMREAD_UNCHANGED)},
        {"bright disk, 8-bit grey", hostile::BrightDisk(CV_8UC1)},
        {"bright disk, 16-bit grey", hostile::BrightDisk(CV_16UC1)},
        {"bright disk, 16-bit colour", hostile::BrightDisk(CV_16UC3)},
        {"rendered, 8-bit colour", rendered(8, 3)},
        {"rendered, 16-bit grey", rendered(16, 1)},
        {"rendered, 16-bit colour", rendered(16, 3)},
    };
    const TOpeningRequest request = Request();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TOpening opened = OpenDecoded(c.picture.clone(), request);
        EXPECT_EQ(opened.Levels.Use, TLevelsUse::Specified);
        const TCvBox2D box = DetectObjectBox(ToWorkingImage(c.picture), OpeningDetectionThreshold);
        EXPECT_TRUE(opened.DiskFound());
        EXPECT_EQ(opened.Box.center.x, box.center.x);
        EXPECT_EQ(opened.Box.center.y, box.center.y);
        EXPECT_EQ(opened.Box.size.width, box.size.width);
        EXPECT_EQ(opened.Box.size.height, box.size.height);
        EXPECT_EQ(opened.Box.angle, box.angle);
        const TPlacement points = PlaceMeasuringPoints(box, true);
        ASSERT_TRUE(opened.FocalLength);
        EXPECT_EQ(
            opened.FocalLength->FocalLengthMm,
            CompositeFocalLength(points.Point1, points.Point2, request.ADArcSec, request.Optics)
                ->FocalLengthMm);
    }
}
