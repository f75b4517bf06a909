#include "cli/PictureMeasurement.h"

#include "astro/OrvalisError.h"
#include "cli/CliOutput.h"
#include "imaging/DiskDetector.h"
#include "workflow/FileNameBytes.h"
#include "measure/PrecisePanelText.h"
#include "workflow/PictureOpening.h"


namespace {

// The first failure as the command line names it: no disk is named before the focal length
// computed from its empty box fails.
void RequireMeasured(const TOpening& opening) {
    if (opening.Failure && opening.Failure->Step < TOpeningStep::Points) {
        throw OrvalisError(opening.Failure->Message);
    }
    if (!opening.DiskFound()) {
        throw OrvalisError("no disk brighter than the threshold " +
                           std::to_string(OpeningDetectionThreshold) + " was found");
    }
    if (opening.Failure) {
        throw OrvalisError(opening.Failure->Message);
    }
    if (!opening.FocalLength) {
        throw OrvalisError("the measuring points fall outside the picture");
    }
}

} // namespace

TPictureMeasurement MeasurePicture(const QString& path, const TReadoutReport& report,
                                   const TOptics& optics, bool keep_picture) {
    TDecodedPicture decoded =
        DecodeWithFacts(PictureFile(FileNameBytes(path)), /*quiet=*/true);
    TPictureMeasurement m =
        MeasureDecoded(std::move(decoded.Picture), report, optics, keep_picture);
    m.Capture = std::move(decoded.Facts);
    m.VideoFrames = decoded.VideoFrames;
    m.MissingFrames = decoded.MissingFrames;
    return m;
}

TPictureMeasurement MeasureDecoded(cv::Mat decoded, const TReadoutReport& report,
                                   const TOptics& optics, bool keep_picture) {
    TOpeningRequest request;
    request.ADArcSec = report.Readout.ADArcSec;
    request.Optics = optics;
    request.Precise = TPreciseRequest{report.TargetIndex, {report.Day, report.UT}, report.Observer};
    request.QuietDecoders = true;
    TOpening opening = OpenDecoded(std::move(decoded), request);
    RequireMeasured(opening);
    TPictureMeasurement m;
    if (keep_picture) {
        m.PlanetImage.swap(opening.Bitmap);
    }
    m.Box = opening.Box;
    m.Corners = opening.Placement.Corners;
    m.Point1 = opening.Placement.Point1;
    m.Point2 = opening.Placement.Point2;
    m.DistancePx = CalcPointLength(m.Point1, m.Point2);
    m.FocalLength = *opening.FocalLength;
    m.PreciseLimb = opening.Precise.Fit;
    m.Precise = opening.Precise.Result;
    m.PreciseApparent = opening.Precise.Apparent;
    m.PreciseNoFit = NoFitReason(opening.Precise);
    return m;
}
