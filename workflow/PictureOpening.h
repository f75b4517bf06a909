#pragma once

#include "imaging/CvBox2D.h"
#include "imaging/WorkingLevels.h"
#include "measure/FocalLength.h"
#include "workflow/PictureSource.h"
#include "workflow/PointPlacement.h"
#include "workflow/PreciseStage.h"

#include <QImage>

#include <functional>
#include <optional>
#include <string>

// One picture's opening, as every front runs it: decode once, write the working image
// straight into the one bitmap at the picture's levels (imaging/WorkingLevels.h), fit the limb on
// the decoded picture (then let it go), detect the disk, place the points and compute the focal
// length. Each step's result comes back as a value, with the step that failed and its message; the
// front decides what to show.

// The steps in their order. The precise fit never fails the opening: its outcome says why
// it has no result.
enum class TOpeningStep { Decode, WorkingImage, PreciseFit, Detector, Points, FocalLength, Done };

struct TOpening;

struct TOpeningRequest {
    bool AutoCalculation = true;            // points, box outline, focal length and the precise fit
    double ADArcSec = 0;                    // the readout's apparent diameter, arc seconds
    TOptics Optics;                         // the pixel size and the aperture
    std::optional<TPreciseRequest> Precise; // no precise fit without it
    bool QuietDecoders = false;             // see DecodeSource
    std::string PictureName;                // names it when memory runs out; "" the picture
    // A front shows or writes the bitmap: its marks are drawn. Without, nothing is drawn and a
    // grey picture gets no bitmap at all (its 8-bit grey serves the detector).
    bool BitmapWanted = true;
    // Called before each step from the working image on, with what the steps before it
    // found; false cancels the opening there.
    std::function<bool(TOpeningStep next, const TOpening& so_far)> Progress;
};

struct TOpeningFailure {
    TOpeningStep Step = TOpeningStep::Decode;
    std::string Message;
};

struct TOpening {
    // The working image (24-bit) with the centre cross and, with "Auto calculation", the box
    // outline drawn into it, and the fitted limb once the whole opening succeeded; null for a
    // grey picture unless BitmapWanted.
    QImage Bitmap;
    TWorkingLevels Levels; // the working image's
    TCvBox2D Box;          // all zero when no disk is brighter than the threshold
    TPlacement Placement;
    std::optional<TCompositeFL> FocalLength;
    TPreciseOutcome Precise;
    std::optional<TOpeningFailure> Failure; // the first failure; the steps after it did not run
    std::optional<TOpeningStep> CancelledBefore; // Progress stopped it there
    // What the file says of its capture (OpenPicture only), and of a video its frames.
    TCaptureFacts Capture;
    int VideoFrames = 0;
    int MissingFrames = 0;

    // True when `step` ran to its end (a step left out counts as run).
    bool Completed(TOpeningStep step) const;
    // The step that failed or was cancelled; Done when the opening ran to its end.
    TOpeningStep StoppedAt() const;
    bool DiskFound() const;
};

// The opening of `source` (DecodeWithFacts) with the request's inputs. Never throws for a failing
// step (memory that runs out fails it with NotEnoughMemoryMessage); throws only what a
// Progress callback throws.
TOpening OpenPicture(const TPictureSource& source, const TOpeningRequest& request);

// The same from a picture already decoded (DecodeSource), whose file declares `depth`;
// `decoded` is let go before the detector, so the caller's reference alone keeps it alive
// after that.
TOpening OpenDecoded(cv::Mat decoded, const TOpeningRequest& request, TSampleDepth depth = {});

// The steps after the working image on a bitmap made by WorkingBitmap (or one of the opening's
// own): detector, centre cross, points and focal length, for a later picture or a worker.
// Completes `opening` from its Bitmap. `grey`, when given, is the picture's EightBitGrey at
// the opening's levels, the bitmap's three equal channels: the detector smooths it alone, to
// the same box.
void MeasureBitmap(TOpening& opening, const TOpeningRequest& request,
                   const cv::Mat& grey = cv::Mat());
