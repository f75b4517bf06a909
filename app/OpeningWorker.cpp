#include "app/OpeningWorker.h"

#include "imaging/PictureMemory.h"
#include "workflow/PictureSource.h"
#include "workflow/PreciseMeasurement.h"

#include <exception>
#include <utility>

TWorkedDecode DecodeForOpening(const std::string& path, bool quiet) {
    TWorkedDecode worked;
    try {
        worked.Decoded = DecodeWithFacts(PictureFile(path), quiet);
    } catch (const std::exception& failure) {
        worked.Failure = TOpeningFailure{TOpeningStep::Decode, failure.what()};
    }
    return worked;
}

TWorkedOpening OpenWithoutFit(cv::Mat decoded, TSampleDepth depth, TOpeningRequest request) {
    TWorkedOpening worked;
    worked.Decoded = std::move(decoded);
    worked.Channels = worked.Decoded.empty() ? 0 : worked.Decoded.channels();
    worked.Depth = worked.Decoded.depth();
    const bool fit_follows = request.AutoCalculation && request.Precise;
    request.Precise.reset();
    // An 8-bit colour picture becomes the bitmap itself, which the opening then draws on;
    // the fit must read the picture as decoded. Any other picture the opening only reads.
    cv::Mat for_opening = worked.Decoded;
    if (fit_follows && worked.Decoded.type() == CV_8UC3) {
        worked.Decoded = worked.Decoded.clone();
    }
    worked.Opening = OpenDecoded(std::move(for_opening), request, depth);
    if (worked.Opening.Completed(TOpeningStep::WorkingImage)) {
        worked.Shown = CopyOfBitmap(worked.Opening.Bitmap);
    }
    if (!fit_follows) {
        worked.Decoded.release();
    }
    return worked;
}

TLimbedBitmap DrawLimbOnCopy(const QImage& bitmap, const TLimbFit& fit) {
    TLimbedBitmap limbed{bitmap.cacheKey(), CopyOfBitmap(bitmap), {}};
    DrawFittedLimb(limbed.Bitmap, fit);
    limbed.Shown = CopyOfBitmap(limbed.Bitmap);
    return limbed;
}

TPreciseOutcome FitAfterOpening(const cv::Mat& decoded, const TPreciseRequest& request) {
    try {
        return FitPrecise(decoded, request);
    } catch (const std::exception& failure) {
        TPreciseOutcome outcome;
        outcome.Failure = failure.what();
        return outcome;
    }
}
