// Fuzz target: a picture file's bytes through the opening pipeline, as the window runs
// it: decode from memory keeping the file's channels and depth, the working image, the
// 24-bit bitmap, the disk detector, the placement of the measuring points, the focal
// length and the marks drawn on the picture. Refusals (the program's own errors and the image
// library's exceptions) are the expected ends of a bad file; a crash, a sanitizer report,
// a hang or a broken invariant below is a finding.

#include "astro/OrvalisError.h"
#include "imaging/CvBox2D.h"
#include "imaging/DiskDetector.h"
#include "imaging/IplConvert.h"
#include "imaging/PictureDecoding.h"
#include "measure/Canvas.h"
#include "measure/FocalLength.h"
#include "measure/MeasuringPoints.h"
#include "measure/Overlays.h"
#include "measure/RestorableBitmap.h"

#include <QGuiApplication>
#include <QImage>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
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

void OpenDecoded(cv::Mat& decoded) {
    const cv::Mat working = ToWorkingImage(decoded);
    CheckWorkingImage(decoded, working);
    decoded.release(); // as early as an opening can: the working image replaces it
    QImage bitmap;
    IplImage2Bitmap(working, bitmap);
    CheckBitmap(working, bitmap);
    const TCvBox2D box = DetectObjectBox(working, kSkyThreshold);
    CheckBox(working, box);
    DrawOpeningMarks(bitmap, box, CheckPlacement(box));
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
            OpenDecoded(decoded);
    } catch (const OrvalisError&) {
    } catch (const cv::Exception&) {
    }
    return 0;
}
