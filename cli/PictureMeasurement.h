#pragma once

#include "astro/PreciseEphemeris.h"
#include "camera/CaptureFacts.h"
#include "imaging/CvBox2D.h"
#include "limbfit/LimbModel.h"
#include "measure/FocalLength.h"
#include "measure/PixelPoint.h"
#include "measure/PreciseFocalLength.h"

#include <QImage>
#include <QString>
#include <opencv2/core/mat.hpp>

#include <array>
#include <optional>
#include <string>

struct TReadoutReport;

// What opening a picture in the window with "Auto calculation" ticked finds and computes.
struct TPictureMeasurement {
    // The picture as the window keeps it (24-bit, with the centre cross, the box outline and
    // the fitted limb drawn), when asked for.
    QImage PlanetImage;
    TCvBox2D Box; // the detected disk's rotated rectangle
    std::array<TPoint, 4> Corners{};
    TPoint Point1;
    TPoint Point2;
    int DistancePx = 0;
    TCompositeFL FocalLength;
    // The precise measurement beside it (cli/PreciseCli.h); empty when no limb fits.
    std::optional<TLimbFit> PreciseLimb;
    std::optional<TPreciseFocalLength> Precise;
    TApparentSize PreciseApparent; // the ephemeris the precise focal length divides by
    std::string PreciseNoFit;      // why there is no precise result, in a word
    // What the file says of its capture; a video's frames averaged and missing.
    TCaptureFacts Capture;
    int VideoFrames = 0;
    int MissingFrames = 0;
};

// The window's opening of the picture at `path` with "Auto calculation", for the report's
// target, instant and apparent diameter and the optics, the decoders kept quiet.
// `keep_picture` fills PlanetImage. Throws OrvalisError naming the cause: no picture read or
// beyond the decoder's limits, a form the window refuses (4 channels), no disk above the
// threshold, or the focal length fails (its own messages).
TPictureMeasurement MeasurePicture(const QString& path, const TReadoutReport& report,
                                   const TOptics& optics, bool keep_picture);

// The same for a picture already decoded (a file's, or a video frame), without its facts.
TPictureMeasurement MeasureDecoded(cv::Mat decoded, const TReadoutReport& report,
                                   const TOptics& optics, bool keep_picture);
