#include "workflow/AutomaticMeasurement.h"

#include "astro/OrvalisError.h"
#include "imaging/DiskDetector.h"
#include "workflow/ResultInputs.h"

namespace {

void RequireMeasured(const TOpening& opening) {
    if (opening.Failure && opening.Failure->Step < TOpeningStep::Points) {
        throw OrvalisError(opening.Failure->Message);
    }
    if (!opening.DiskFound() && !opening.Precise.Result) {
        throw OrvalisError(NoDiskMessage());
    }
    if (opening.Failure) {
        throw OrvalisError(opening.Failure->Message);
    }
    if (!opening.FocalLength) {
        throw OrvalisError("the measuring points fall outside the picture");
    }
}

} // namespace

std::string NoDiskMessage() {
    return "no disk brighter than the threshold " + std::to_string(OpeningDetectionThreshold) +
           " was found";
}

TAutomaticMeasurement MeasureAutomatically(cv::Mat decoded, TSampleDepth depth,
                                           const TReadoutReport& readout, const TOptics& optics,
                                           std::string file, bool keep_bitmap) {
    TOpeningRequest request;
    request.ADArcSec = readout.Readout.ADArcSec;
    request.Optics = optics;
    request.Precise = TPreciseRequest{readout.TargetIndex, readout.Instant(), readout.Observer};
    request.BitmapWanted = keep_bitmap;
    TAutomaticMeasurement measured{OpenDecoded(std::move(decoded), request, depth), readout, {}};
    RequireMeasured(measured.Opening);
    measured.Result =
        ResultInputsOf(MeasurementStateOf(std::move(file), measured.Opening, request));
    if (!keep_bitmap) {
        measured.Opening.Bitmap = QImage(); // a run holds many measurements, not their pictures
    }
    return measured;
}
