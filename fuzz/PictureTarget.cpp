// Fuzz target: a picture file's bytes through the program's opening, as the window runs
// it: decode from memory keeping the file's channels and depth, the working image written
// at the picture's levels into the 24-bit bitmap in one pass, the precise limb fit on the decoded
// picture at its own depth, the disk detector, the placement of the measuring points, the focal
// lengths and the marks drawn on the picture. Refusals (the program's own errors and the image
// library's exceptions) are the expected ends of a bad file; a crash, a sanitizer report, a hang or
// a broken invariant below is a finding.

#include "FuzzSupport.h"

#include "astro/OrvalisError.h"
#include "imaging/CvBox2D.h"
#include "imaging/IplConvert.h"
#include "imaging/PictureDecoding.h"
#include "measure/Canvas.h"
#include "measure/FocalLength.h"
#include "measure/Overlays.h"
#include "measure/RestorableBitmap.h"
#include "workflow/PictureOpening.h"
#include "workflow/SettingsFile.h"

#include <QGuiApplication>
#include <QImage>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using fuzzsupport::Require;

constexpr float kLeastDiskArea_px2 = 25.0f;
constexpr int kBytesPerPixel = 3;
constexpr double kJupiterDiameter_arcsec = 40.0; // any apparent diameter serves
constexpr int kGlyphSample_px = 64;              // a bitmap to draw the overlay's text on once
constexpr int kFirstYear = 1980; // the window's years, so the phases and ring openings vary
constexpr int kYears = 70;
constexpr int kMonths = 12;

void CheckWorkingImage(const cv::Mat& decoded, const cv::Mat& working) {
    Require(working.type() == CV_8UC3, "the working image is 8-bit BGR");
    Require(working.size() == decoded.size(), "the working image keeps the picture's size");
}

void CheckBitmap(const cv::Mat& working, const QImage& bitmap) {
    Require(bitmap.width() == working.cols && bitmap.height() == working.rows,
            "the bitmap has the picture's size");
    Require(bitmap.format() == QImage::Format_BGR888, "the bitmap holds 24 bits per pixel");
    const size_t rowBytes = size_t(working.cols) * kBytesPerPixel;
    for (int row = 0; row < working.rows; ++row)
        Require(std::memcmp(bitmap.constScanLine(row), working.ptr(row), rowBytes) == 0,
                "the bitmap holds the working image's bytes");
}

// A found disk lies inside the picture's one-pixel frame, above the least area, with the
// rectangle's angle in the detector's [-90, 0] convention; nothing found is all zero.
void CheckBox(const cv::Mat& working, const TCvBox2D& box) {
    if (box.size.width == 0 && box.size.height == 0) {
        Require(box.center.x == 0 && box.center.y == 0 && box.angle == 0,
                "nothing found is all zero");
        return;
    }
    Require(box.size.width * box.size.height > kLeastDiskArea_px2, "a disk exceeds 25 px2");
    Require(box.center.x >= 1 && box.center.x <= working.cols - 2, "the centre x lies inside");
    Require(box.center.y >= 1 && box.center.y <= working.rows - 2, "the centre y lies inside");
    Require(box.angle >= -90 && box.angle <= 0, "the angle lies in [-90, 0]");
}

// Text needs a GUI application: one, offscreen, for the whole run. Its font database is
// opened here by drawing once, before any input, and closed with it at exit.
QGuiApplication* GuiApplication = nullptr;

void StartGuiApplication() {
    static int argc = 1;
    static char name[] = "fuzz_picture";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuiApplication = new QGuiApplication(argc, argv);
    std::atexit([] { delete GuiApplication; });
    QImage sample(kGlyphSample_px, kGlyphSample_px, QImage::Format_BGR888);
    TCanvas canvas(sample);
    DrawAllOverlays(canvas, {{1, 1}, {2, 2}, TCvBox2D{}, /*ShowBox=*/true, {0, 0}});
}

// The automatic placement: the two points span the box's longer side through its centre,
// to the rounding of their two ends.
void CheckPlacement(const TCvBox2D& box, const TPlacement& points) {
    const int longerHalf = int(std::max(box.size.width, box.size.height) / 2);
    const int length = CalcPointLength(points.Point1, points.Point2);
    Require(std::abs(length - 2 * longerHalf) <= 2, "the points span the longer side");
}

// The bitmap the opening builds in one pass is, byte for byte with its padding, the copy.
void CheckOnePassBitmap(const QImage& onePass, const QImage& copied) {
    Require(onePass.format() == copied.format() && onePass.size() == copied.size() &&
                onePass.bytesPerLine() == copied.bytesPerLine(),
            "the one-pass bitmap has the copy's layout");
    for (int row = 0; row < copied.height(); ++row)
        Require(std::memcmp(onePass.constScanLine(row), copied.constScanLine(row),
                            size_t(copied.bytesPerLine())) == 0,
                "the one-pass bitmap holds the copy's bytes");
}

// The window's opening with "Auto calculation" and its defaults, for a target and date drawn
// from the input's size, so that the corpus tries every limb model.
TOpeningRequest RequestFor(size_t size) {
    TOpeningRequest request;
    request.ADArcSec = kJupiterDiameter_arcsec;
    request.Optics = ReadOptics(Settings::SensorPixelSize.Default, Settings::Aperture.Default);
    const int year = kFirstYear + int(size % kYears);
    const int month = 1 + int(size / kYears % kMonths);
    request.Precise =
        TPreciseRequest{int(size % TargetCount), *ReadoutInstant(year, month, 1, 0, 0)};
    return request;
}

// A fitted limb is finite, positive and inside the axis conventions; its focal length is
// finite when there is one.
void CheckFit(const TLimbFit& fit, const std::optional<TPreciseFocalLength>& result) {
    Require(std::isfinite(fit.Diameter_px) && fit.Diameter_px > 0, "a fitted diameter is > 0");
    Require(std::isfinite(fit.DiameterError_px) && fit.DiameterError_px >= 0,
            "a fitted diameter's error is >= 0");
    Require(std::isfinite(fit.CenterX) && std::isfinite(fit.CenterY), "a fitted centre is finite");
    Require(fit.Angle_deg > -90 && fit.Angle_deg <= 90, "a fitted angle lies in (-90, 90]");
    Require(fit.AxisRatio > 0 && fit.AxisRatio <= 1, "a fitted axis ratio lies in (0, 1]");
    Require(fit.PointsUsed > 0, "a fit uses limb points");
    Require(!result || (std::isfinite(result->FocalLength_mm) &&
                        std::isfinite(result->FocalLengthError_mm)),
            "a precise focal length is finite");
}

// The full overlay drawn on a shown copy of the opened picture.
void DrawShownOverlay(const TOpening& opening) {
    TRestorableBitmap shown;
    shown.Assign(opening.Bitmap);
    TCanvas overlay = shown.Canvas();
    const TPlacement& points = opening.Placement;
    DrawAllOverlays(overlay, {points.Point1, points.Point2, opening.Box, /*ShowBox=*/true, {0, 0}});
}

// The own levels span a rising range, and the opening used the rule's levels.
void CheckLevels(const TWorkingLevels& levels, const TWorkingLevels& opened) {
    Require(!levels.Own() || levels.White > levels.Black, "own levels rise from black to white");
    Require(opened.Use == levels.Use && opened.Black == levels.Black &&
                opened.White == levels.White,
            "the opening's levels are the rule's");
}

void CheckOpening(const cv::Mat& decoded, TSampleDepth depth, size_t size) {
    const TWorkingLevels levels = WorkingLevelsOf(decoded, depth);
    const cv::Mat working = ToWorkingImage(decoded, levels);
    CheckWorkingImage(decoded, working);
    QImage copied;
    IplImage2Bitmap(working, copied);
    CheckBitmap(working, copied);
    TOpeningRequest request = RequestFor(size);
    request.Progress = [&copied, &levels](TOpeningStep next, const TOpening& so_far) {
        if (next == TOpeningStep::Detector) {
            CheckLevels(levels, so_far.Levels);
            CheckOnePassBitmap(so_far.Bitmap, copied);
        }
        return true;
    };
    const TOpening opening = OpenDecoded(decoded, request, depth);
    if (opening.Precise.Fit)
        CheckFit(*opening.Precise.Fit, opening.Precise.Result);
    if (!opening.Completed(TOpeningStep::Points))
        return;
    CheckBox(working, opening.Box);
    CheckPlacement(opening.Box, opening.Placement);
    DrawShownOverlay(opening);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0; // no bytes name no picture
    try {
        // With the capture facts, so the EXIF and FITS header readers see the bytes too.
        TPictureSource source = PictureBytes({data, size});
        source.Limits = fuzzsupport::Limits();
        const TDecodedPicture decoded = DecodeWithFacts(source, /*quiet=*/false);
        if (!decoded.Picture.empty())
            CheckOpening(decoded.Picture, decoded.Depth, size);
    } catch (const OrvalisError&) {
    } catch (const cv::Exception&) {
    }
    return 0;
}
