#include "cli/PictureMeasurement.h"

#include "astro/OrvalisError.h"
#include "imaging/DiskDetector.h"
#include "imaging/IplConvert.h"
#include "imaging/PictureDecoding.h"
#include "measure/MeasuringPoints.h"

#include <QFile>

#include <opencv2/core.hpp>

#include <optional>

namespace {

cv::Mat DecodedPicture(const QString& path) {
    cv::Mat decoded;
    try {
        decoded = DecodePicture(QFile::encodeName(path).toStdString());
    } catch (const cv::Exception& failure) {
        throw OrvalisError("the decoder failed: " + failure.msg);
    }
    if (decoded.empty()) {
        throw OrvalisError("cannot read the picture (missing, unreadable or of a kind no "
                           "decoder reads)");
    }
    return decoded;
}

// The detector's result when it finds nothing.
bool IsNothingFound(const TCvBox2D& box) {
    return box.center.x == 0 && box.center.y == 0 && box.size.width == 0 && box.size.height == 0 &&
           box.angle == 0;
}

} // namespace

TPictureMeasurement MeasurePicture(const QString& path, double ad_arcsec,
                                   const std::string& pixel_size_text,
                                   const std::string& aperture_text, bool keep_picture) {
    const cv::Mat working = ToWorkingImage(DecodedPicture(path));
    TPictureMeasurement m;
    if (keep_picture) {
        IplImage2Bitmap(working, m.PlanetImage);
    }
    m.Box = DetectObjectBox(working, OpeningDetectionThreshold);
    if (IsNothingFound(m.Box)) {
        throw OrvalisError("no disk brighter than the threshold " +
                           std::to_string(OpeningDetectionThreshold) + " was found");
    }
    m.Corners = BoxCorners(m.Box);
    const TMeasuringPoints points = MeasuringPointsAcross(m.Box);
    m.Point1 = points.Point1;
    m.Point2 = points.Point2;
    m.DistancePx = CalcPointLength(m.Point1, m.Point2);
    const std::optional<TCompositeFL> focal_length =
        CompositeFocalLength(m.Point1, m.Point2, ad_arcsec, pixel_size_text, aperture_text);
    if (!focal_length) {
        throw OrvalisError("the measuring points fall outside the picture");
    }
    m.FocalLength = *focal_length;
    return m;
}
