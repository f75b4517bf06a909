// Fuzz target: a picture file's bytes through the opening pipeline, as the window runs
// it: decode from memory keeping the file's channels and depth, the working image, the
// 24-bit bitmap (copied, and built in one pass as the window builds it), the precise limb
// fit on the decoded picture at its own depth, the disk detector, the placement of the
// measuring points, the focal lengths and the marks drawn on the picture. Refusals (the program's
// own errors and the image library's exceptions) are the expected ends of a bad file; a crash, a
// sanitizer report, a hang or a broken invariant below is a finding.

#include "astro/OrvalisError.h"
#include "imaging/CvBox2D.h"
#include "imaging/DiskDetector.h"
#include "imaging/IplConvert.h"
#include "imaging/PictureDecoding.h"
#include "imaging/WorkingBitmap.h"
#include "measure/Canvas.h"
#include "measure/FocalLength.h"
#include "measure/MeasuringPoints.h"
#include "measure/Overlays.h"
#include "measure/PreciseMeasurement.h"
#include "measure/RestorableBitmap.h"

#include <QGuiApplication>
#include <QImage>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kSkyThreshold = 25; // grey level the window passes to the detector
constexpr float kLeastDiskArea_px2 = 25.0f;
constexpr int kBytesPerPixel = 3;
constexpr double kJupiterDiameter_arcsec = 40.0; // any apparent diameter serves
const std::string kPixelSizeText = "3.75";       // the window's defaults
const std::string kApertureText = "203";
constexpr int kGlyphSample_px = 64; // a bitmap to draw the overlay's text on once
constexpr int kTargetCount = 7;     // entries of the window's target list
constexpr int kPhaseSteps = 4;      // phase angles 0, 15, 30, 45 degrees
constexpr double kPhaseStep_deg = 15;
constexpr int kRingTiltSteps = 61; // ring openings -30 to +30 degrees
constexpr double kPixelSize_um = 3.75;
constexpr double kAperture_mm = 203;

void Require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "Broken invariant: %s\n", what);
    std::abort();
}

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
// to the rounding of their two ends; the focal length of the default inputs follows.
TMeasuringPoints CheckPlacement(const TCvBox2D& box) {
    const TMeasuringPoints points = MeasuringPointsAcross(box);
    const int longerHalf = int(std::max(box.size.width, box.size.height) / 2);
    const int length = CalcPointLength(points.Point1, points.Point2);
    Require(std::abs(length - 2 * longerHalf) <= 2, "the points span the longer side");
    try {
        CompositeFocalLength(points.Point1, points.Point2, kJupiterDiameter_arcsec, kPixelSizeText,
                             kApertureText);
    } catch (const OrvalisError&) {
        // a point left unplaced or an overflow is reported to the user, not a finding
    }
    return points;
}

// What an opening with "Auto calculation" draws: the cross and the box outline into the
// bitmap, the full overlay on the shown copy.
void DrawOpeningMarks(QImage& bitmap, const TCvBox2D& box, const TMeasuringPoints& points) {
    TCanvas canvas(bitmap);
    DrawCentreCross(canvas, {int(box.center.x), int(box.center.y)});
    DrawBoxOutline(canvas, BoxCorners(box));
    TRestorableBitmap shown;
    shown.Assign(bitmap);
    TCanvas overlay = shown.Canvas();
    DrawAllOverlays(overlay, {points.Point1, points.Point2, box, /*ShowBox=*/true, {0, 0}});
}

// The bitmap the window builds in one pass is, byte for byte with its padding, the copy.
void CheckOnePassBitmap(const QImage& onePass, const QImage& copied) {
    Require(onePass.format() == copied.format() && onePass.size() == copied.size() &&
                onePass.bytesPerLine() == copied.bytesPerLine(),
            "the one-pass bitmap has the copy's layout");
    for (int row = 0; row < copied.height(); ++row)
        Require(std::memcmp(onePass.constScanLine(row), copied.constScanLine(row),
                            size_t(copied.bytesPerLine())) == 0,
                "the one-pass bitmap holds the copy's bytes");
}

// The window's precise measurement for a target, phase and ring opening drawn from the
// input's size, so that the corpus tries every model.
struct PreciseCase {
    int target = 0;
    TPreciseEphemeris ephemeris;
};

PreciseCase PreciseCaseFor(size_t size) {
    PreciseCase c;
    c.target = int(size % kTargetCount);
    c.ephemeris.ReadoutDiameter_arcsec = kJupiterDiameter_arcsec;
    c.ephemeris.Apparent.EquatorialDiameter_arcsec = kJupiterDiameter_arcsec;
    c.ephemeris.PhaseAngle_deg = double(size / kTargetCount % kPhaseSteps) * kPhaseStep_deg;
    c.ephemeris.RingTilt_deg =
        double(int(size / (kTargetCount * kPhaseSteps) % kRingTiltSteps) - kRingTiltSteps / 2);
    return c;
}

// A fitted limb is finite, positive and inside the axis conventions; its focal length is
// finite when there is one.
void CheckFit(const TLimbFit& fit, const PreciseCase& c) {
    Require(std::isfinite(fit.Diameter_px) && fit.Diameter_px > 0, "a fitted diameter is > 0");
    Require(std::isfinite(fit.DiameterError_px) && fit.DiameterError_px >= 0,
            "a fitted diameter's error is >= 0");
    Require(std::isfinite(fit.CenterX) && std::isfinite(fit.CenterY), "a fitted centre is finite");
    Require(fit.Angle_deg > -90 && fit.Angle_deg <= 90, "a fitted angle lies in (-90, 90]");
    Require(fit.AxisRatio > 0 && fit.AxisRatio <= 1, "a fitted axis ratio lies in (0, 1]");
    Require(fit.PointsUsed > 0, "a fit uses limb points");
    const auto result = PreciseResult(fit, c.target, c.ephemeris, kPixelSize_um, kAperture_mm);
    Require(!result || (std::isfinite(result->FocalLength_mm) &&
                        std::isfinite(result->FocalLengthError_mm)),
            "a precise focal length is finite");
}

void OpenDecoded(cv::Mat& decoded, const PreciseCase& precise) {
    const cv::Mat working = ToWorkingImage(decoded);
    CheckWorkingImage(decoded, working);
    QImage copied;
    IplImage2Bitmap(working, copied);
    CheckBitmap(working, copied);
    QImage bitmap = WorkingBitmap(decoded);
    CheckOnePassBitmap(bitmap, copied);
    const std::optional<TLimbFit> fit = FitTargetLimb(decoded, precise.target, precise.ephemeris);
    if (fit)
        CheckFit(*fit, precise);
    decoded.release(); // as early as the window can: the bitmap replaces it
    const TCvBox2D box = DetectObjectBox(WorkingImageOf(bitmap), kSkyThreshold);
    CheckBox(working, box);
    DrawOpeningMarks(bitmap, box, CheckPlacement(box));
    if (fit)
        DrawFittedLimb(bitmap, *fit);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // DecodePicture refuses these before any decoder sees them.
    if (size == 0 || HasDicomMark(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    const cv::Mat bytes(1, int(size), CV_8U, const_cast<uint8_t*>(data));
    try {
        cv::Mat decoded = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
        if (!decoded.empty())
            OpenDecoded(decoded, PreciseCaseFor(size));
    } catch (const OrvalisError&) {
    } catch (const cv::Exception&) {
    }
    return 0;
}
