#include "workflow/PictureOpening.h"

#include "astro/OrvalisError.h"
#include "imaging/DiskDetector.h"
#include "imaging/PictureDecoding.h"
#include "imaging/WorkingBitmap.h"
#include "measure/Canvas.h"
#include "measure/Overlays.h"
#include "workflow/MemoryShortage.h"
#include "workflow/PointPlacement.h"
#include "workflow/PreciseMeasurement.h"

#include <exception>

namespace {

constexpr int BitmapChannels = 3; // of 8-bit samples: blue, green, red

// Runs one step unless the front cancels before it; a failure ends the opening with its
// message, memory that ran out with what the opening needs (`needed_bytes`). Returns
// whether the opening goes on.
template <typename Step>
bool Run(TOpening& opening, const TOpeningRequest& request, TOpeningStep step, int64_t needed_bytes,
         Step&& body) {
    if (opening.StoppedAt() != TOpeningStep::Done) {
        return false;
    }
    if (request.Progress && !request.Progress(step, opening)) {
        opening.CancelledBefore = step;
        return false;
    }
    try {
        body();
    } catch (const std::exception& failure) {
        opening.Failure = TOpeningFailure{
            step, IsOutOfMemory(failure) ? NotEnoughMemoryMessage(request.PictureName, needed_bytes)
                                         : std::string(failure.what())};
        return false;
    }
    return true;
}

// The picture's bitmap at `levels`; a grey picture's from its 8-bit samples, which `grey`
// keeps for the detector, and none for it unless `wanted`.
QImage BitmapOf(const cv::Mat& decoded, const TWorkingLevels& levels, cv::Mat& grey, bool wanted) {
    if (decoded.empty()) {
        throw OrvalisError(NoPictureReadMessage);
    }
    if (decoded.channels() == 1) {
        grey = EightBitGrey(decoded, levels);
        return wanted ? WorkingBitmap(grey) : QImage();
    }
    return WorkingBitmap(decoded, levels);
}

TCvBox2D DetectedBox(const QImage& bitmap, const cv::Mat& grey) {
    if (grey.empty()) {
        return DetectObjectBox(WorkingImageOf(bitmap), OpeningDetectionThreshold);
    }
    return BoxOfMask(BrightMask(grey, OpeningDetectionThreshold));
}

} // namespace

TOpeningStep TOpening::StoppedAt() const {
    return Failure ? Failure->Step : CancelledBefore.value_or(TOpeningStep::Done);
}

bool TOpening::Completed(TOpeningStep step) const {
    return step < StoppedAt();
}

bool TOpening::DiskFound() const {
    return Box.center.x != 0 || Box.center.y != 0 || Box.size.width != 0 || Box.size.height != 0 ||
           Box.angle != 0;
}

TOpening OpenPicture(const TPictureSource& source, const TOpeningRequest& request) {
    TDecodedPicture decoded;
    try {
        decoded = DecodeWithFacts(source, request.QuietDecoders);
    } catch (const std::exception& failure) {
        TOpening opening;
        opening.Failure = TOpeningFailure{TOpeningStep::Decode, failure.what()};
        return opening;
    }
    TOpening opening = OpenDecoded(std::move(decoded.Picture), request, decoded.Depth);
    opening.Capture = std::move(decoded.Facts);
    opening.VideoFrames = decoded.VideoFrames;
    opening.MissingFrames = decoded.MissingFrames;
    return opening;
}

TOpening OpenDecoded(cv::Mat decoded, const TOpeningRequest& request, TSampleDepth depth) {
    TOpening opening;
    cv::Mat grey;
    const int64_t needs = decoded.empty() ? 0 : OpeningBytes(decoded);
    Run(opening, request, TOpeningStep::WorkingImage, needs, [&] {
        opening.Levels = WorkingLevelsOf(decoded, depth);
        opening.Bitmap = BitmapOf(decoded, opening.Levels, grey, request.BitmapWanted);
    });
    // The fit reads the picture at its own depth, so it runs before the decoded picture goes:
    // the rest needs only the bitmap.
    if (request.AutoCalculation && request.Precise) {
        Run(opening, request, TOpeningStep::PreciseFit, needs,
            [&] { opening.Precise = FitPrecise(decoded, *request.Precise); });
    }
    decoded.release();
    MeasureBitmap(opening, request, grey);
    return opening;
}

void MeasureBitmap(TOpening& opening, const TOpeningRequest& request, const cv::Mat& grey) {
    const int64_t needs = OpeningBytes(
        TPictureShape{opening.Bitmap.width(), opening.Bitmap.height(), BitmapChannels, 1});
    Run(opening, request, TOpeningStep::Detector, needs,
        [&] { opening.Box = DetectedBox(opening.Bitmap, grey); });
    Run(opening, request, TOpeningStep::Points, needs, [&] {
        if (request.BitmapWanted) {
            TCanvas canvas(opening.Bitmap);
            DrawCentreCross(canvas, {int(opening.Box.center.x), int(opening.Box.center.y)});
        }
        opening.Placement = PlaceMeasuringPoints(opening.Box, request.AutoCalculation);
    });
    if (!request.AutoCalculation) {
        return;
    }
    Run(opening, request, TOpeningStep::FocalLength, needs, [&] {
        if (request.BitmapWanted) {
            TCanvas canvas(opening.Bitmap);
            DrawBoxOutline(canvas, opening.Placement.Corners);
        }
        const TPlacement& points = opening.Placement;
        opening.FocalLength =
            CompositeFocalLength(points.Point1, points.Point2, request.ADArcSec, request.Optics);
    });
    TPreciseOutcome& precise = opening.Precise;
    if (opening.StoppedAt() == TOpeningStep::Done && precise.Fit) {
        if (request.BitmapWanted) {
            DrawFittedLimb(opening.Bitmap, *precise.Fit);
        }
        precise.Result = PreciseResultOf(*precise.Fit, *request.Precise, request.Optics);
    }
}
