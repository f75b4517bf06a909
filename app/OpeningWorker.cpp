#include "app/OpeningWorker.h"

#include "imaging/PictureDecoding.h"
#include "imaging/PictureMemory.h"
#include "workflow/FileNameBytes.h"
#include "workflow/FrameLoop.h"
#include "workflow/MemoryShortage.h"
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

TWorkedDecode DecodeVideoFrame(const std::string& path, int index) {
    TWorkedDecode worked;
    int64_t needs = 0;
    try {
        const TSerVideo video(path, PictureLimits);
        const TSerHeader& h = video.Header();
        needs = OpeningBytes(TPictureShape{h.Width, h.Height, h.ShownPlanes(), h.BytesPerSample()});
        worked.Decoded.Picture = video.Frame(index);
        worked.Decoded.Facts = FrameFacts(video, video.Facts(), index);
    } catch (const std::exception& failure) {
        worked.Failure = TOpeningFailure{TOpeningStep::Decode,
                                         IsOutOfMemory(failure)
                                             ? NotEnoughMemoryMessage(PrintableBaseName(path), needs)
                                             : failure.what()};
    }
    return worked;
}

namespace {

TWorkedOpening OpenOrThrow(cv::Mat decoded, TSampleDepth depth, TOpeningRequest request) {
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

} // namespace

TWorkedOpening OpenWithoutFit(cv::Mat decoded, TSampleDepth sample_depth, TOpeningRequest request) {
    const int64_t needs = decoded.empty() ? 0 : OpeningBytes(decoded);
    const int channels = decoded.empty() ? 0 : decoded.channels(), depth = decoded.depth();
    const std::string name = request.PictureName;
    try {
        return OpenOrThrow(std::move(decoded), sample_depth, std::move(request));
    } catch (const std::exception& failure) {
        // The fit's own copy of the picture failed before the opening began: nothing shows.
        TWorkedOpening failed;
        failed.Channels = channels;
        failed.Depth = depth;
        failed.Opening.Failure = TOpeningFailure{
            TOpeningStep::WorkingImage,
            IsOutOfMemory(failure) ? NotEnoughMemoryMessage(name, needs) : failure.what()};
        return failed;
    }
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
