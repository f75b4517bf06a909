#pragma once

#include "astro/PreciseEphemeris.h"
#include "imaging/CvBox2D.h"
#include "imaging/LimbModel.h"
#include "measure/FocalLength.h"
#include "measure/PixelPoint.h"
#include "measure/PreciseFocalLength.h"

#include <QImage>
#include <QString>
#include <opencv2/core/mat.hpp>

#include <array>
#include <optional>
#include <string>

// What opening a picture in the window with "Auto calculation" ticked finds and computes.
struct TPictureMeasurement {
    QImage PlanetImage; // the picture as the window keeps it (24-bit), when asked for
    TCvBox2D Box;       // the detected disk's rotated rectangle
    std::array<TPoint, 4> Corners{};
    TPoint Point1;
    TPoint Point2;
    int DistancePx = 0;
    TCompositeFL FocalLength;
    // The precise measurement beside it (cli/PreciseCli.h); empty when no limb fits.
    std::optional<TLimbFit> PreciseLimb;
    std::optional<TPreciseFocalLength> Precise;
    TApparentSize PreciseApparent; // the ephemeris the precise focal length divides by
};

// The picture at `path` decoded keeping its channels and depth, its decoders quiet.
// Throws OrvalisError naming the cause: beyond the decoder's limits, or no picture read.
cv::Mat ReadPicture(const QString& path);

// The window's opening steps after the decode, for a picture from ReadPicture: bring to
// 8-bit BGR, detect the disk (threshold 25), place the points across its longer side and
// compute the focal length for ad_arcsec (arc seconds) and the pixel-size (micrometres) and
// aperture (whole millimetres) texts, read with the user's decimal separator.
// `keep_picture` fills PlanetImage. Throws OrvalisError: a form the window refuses
// (4 channels), no disk above the threshold, or the focal length fails (its own messages).
TPictureMeasurement MeasurePicture(const cv::Mat& decoded, double ad_arcsec,
                                   const std::string& pixel_size_text,
                                   const std::string& aperture_text, bool keep_picture);
