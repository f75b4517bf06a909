#include "Opening.h"

#include "imaging/DiskDetector.h"
#include "imaging/IplConvert.h"
#include "imaging/PictureDecoding.h"
#include "measure/Canvas.h"
#include "measure/MeasuringPoints.h"
#include "measure/Overlays.h"

#include <opencv2/core.hpp>

namespace {

constexpr double kJupiterDiameter_arcsec = 40.0; // a readout's apparent diameter
const std::string kPixelSizeText = "3.75";       // the window's defaults
const std::string kApertureText = "203";

// The steps after the detector, on the bitmap; the points come from the box.
TMeasuringPoints MarkAndMeasure(OpenedPicture& opened) {
    TCanvas canvas(opened.bitmap);
    const TCvBox2D& box = opened.box;
    DrawCentreCross(canvas, {int(box.center.x), int(box.center.y)});
    const TMeasuringPoints points = MeasuringPointsAcross(box);
    DrawBoxOutline(canvas, BoxCorners(box));
    opened.focalLength = CompositeFocalLength(points.Point1, points.Point2, kJupiterDiameter_arcsec,
                                              kPixelSizeText, kApertureText);
    return points;
}

// The window's shown picture: a copy of the bitmap with the full overlay.
void Show(OpenedPicture& opened, const TMeasuringPoints& points) {
    opened.shown.Assign(opened.bitmap);
    TCanvas shown = opened.shown.Canvas();
    DrawAllOverlays(shown, {points.Point1, points.Point2, opened.box, /*ShowBox=*/true, {0, 0}});
}

} // namespace

OpenedPicture OpenPicture(const std::string& path, DecodedRelease release, Showing showing) {
    OpenedPicture opened;
    {
        cv::Mat decoded = DecodePicture(path);
        const cv::Mat working = ToWorkingImage(decoded);
        if (release == DecodedRelease::AfterConversion)
            decoded.release();
        IplImage2Bitmap(working, opened.bitmap);
        opened.box = DetectObjectBox(working, OpeningDetectionThreshold);
    }
    const TMeasuringPoints points = MarkAndMeasure(opened);
    if (showing == Showing::Yes)
        Show(opened, points);
    return opened;
}
