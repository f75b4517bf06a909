#pragma once

#include "workflow/PictureOpening.h"
#include "workflow/PictureSource.h"
#include "workflow/PreciseStage.h"

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>

// The window's opening split for worker threads: the decoding with the file's capture facts,
// the steps the window shows at once, then the precise fit on the same decoded picture. All
// are widget-free and run off the GUI thread; between the decoding and the steps the window
// puts the facts into its fields, since the steps' request is made from them.

struct TWorkedDecode {
    TDecodedPicture Decoded;
    std::optional<TOpeningFailure> Failure; // the decoder's refusal
};

struct TWorkedOpening {
    TOpening Opening;
    cv::Mat Decoded; // kept for the precise fit that follows; empty when decoding failed
    // A deep copy of the opening's bitmap for the shown picture, whose first overlay would
    // otherwise copy the whole picture on the GUI thread.
    QImage Shown;
    int Channels = 0; // of the decoded picture, for the window's note; 0 when none
    int Depth = 0;
};

// The file `path` decoded with what it says of its capture.
TWorkedDecode DecodeForOpening(const std::string& path, bool quiet);

// Frame `index` (from 0) of the video at `path`, with the video's facts at that frame's time.
TWorkedDecode DecodeVideoFrame(const std::string& path, int index);

// The opening of a decoded picture, whose file declares `depth`, without the precise fit (the
// request's Precise is ignored).
TWorkedOpening OpenWithoutFit(cv::Mat decoded, TSampleDepth depth, TOpeningRequest request);

// The precise fit of a finished opening's decoded picture, as the opening itself would run it.
TPreciseOutcome FitAfterOpening(const cv::Mat& decoded, const TPreciseRequest& request);

// The fitted limb drawn into a copy of the window's bitmap, and a deep copy of that to show,
// so that landing the fit copies no picture on the GUI thread. SourceKey is the cache key of
// the bitmap drawn on: the result fits only that bitmap.
struct TLimbedBitmap {
    qint64 SourceKey = 0;
    QImage Bitmap;
    QImage Shown;
};
TLimbedBitmap DrawLimbOnCopy(const QImage& bitmap, const TLimbFit& fit);
