#include "cli/PictureMeasurement.h"

#include "astro/OrvalisError.h"
#include "imaging/DiskDetector.h"
#include "imaging/IplConvert.h"
#include "imaging/PictureDecoding.h"
#include "measure/MeasuringPoints.h"

#include <QFile>

#include <opencv2/core.hpp>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

// The image library's check of a picture's size before it decodes it (zero, or beyond its
// limits of 2^20 pixels a side and 2^30 in all).
constexpr char DecoderSizeCheck[] = "validateInputImageSize";

// Standard error (descriptor 2) points at the null device for the scope's lifetime.
class TStandardErrorSilenced {
public:
    TStandardErrorSilenced() {
        std::fflush(stderr);
        FSaved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (FSaved >= 0 && null >= 0) {
            ::dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            ::close(null);
        }
    }
    ~TStandardErrorSilenced() {
        std::fflush(stderr);
        if (FSaved >= 0) {
            ::dup2(FSaved, STDERR_FILENO);
            ::close(FSaved);
        }
    }
    TStandardErrorSilenced(const TStandardErrorSilenced&) = delete;
    TStandardErrorSilenced& operator=(const TStandardErrorSilenced&) = delete;

private:
    int FSaved = -1;
};

// DecodePicture of the file at `path` with the decoders' own messages kept off standard
// error: the PNG and JPEG libraries and the image library's reader write their warnings
// there directly, past its log level, while the program names each failing file itself.
cv::Mat DecodeQuietly(const QString& path) {
    const TStandardErrorSilenced silenced;
    return DecodePicture(QFile::encodeName(path).toStdString());
}

// The detector's result when it finds nothing.
bool IsNothingFound(const TCvBox2D& box) {
    return box.center.x == 0 && box.center.y == 0 && box.size.width == 0 && box.size.height == 0 &&
           box.angle == 0;
}

} // namespace

cv::Mat ReadPicture(const QString& path) {
    cv::Mat decoded;
    try {
        decoded = DecodeQuietly(path);
    } catch (const cv::Exception& failure) {
        // The library's own report names its source files and ends with a newline: only
        // what it says of the picture is shown.
        throw OrvalisError(failure.func == DecoderSizeCheck
                               ? std::string("the picture's size is beyond the decoder's limits")
                               : "the decoder failed: " + failure.err);
    }
    if (decoded.empty()) {
        throw OrvalisError("cannot read the picture (missing, unreadable or of a kind no "
                           "decoder reads)");
    }
    return decoded;
}

TPictureMeasurement MeasurePicture(const cv::Mat& decoded, double ad_arcsec,
                                   const std::string& pixel_size_text,
                                   const std::string& aperture_text, bool keep_picture) {
    const cv::Mat working = ToWorkingImage(decoded);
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
