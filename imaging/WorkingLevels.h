#pragma once

#include <opencv2/core/mat.hpp>

#include <string>

// The levels a decoded picture's working image is made from, the rule every front follows.
//
// The detector's threshold (grey 25 of 255) is made for a picture whose disk fills most of
// the 8-bit range over a dark sky. The specified conversion (8-bit samples as they are,
// deeper ones by 1/255) keeps such pictures, and deep ones exposed to about half of 16 bits
// or more, where the threshold has always put them. Deep data that fills only part of its
// container (12- or 14-bit camera samples stored unshifted, a stack never stretched, float
// data in ADU or normalised small) would put the threshold into the disk or above all of it,
// and data whose sky is lifted (a dark-subtracted frame mapped from its minimum, a twilight
// sky) would put it under the sky: either way the box no longer follows the limb. Such data
// is mapped from its own levels instead: the sky's level to black and the disk's white to
// the grey a well-exposed picture gives its disk, where the threshold again stands an eighth
// of the way from the sky to the disk.
//
// The levels are read from a view of at most LevelsViewPixels pixels (every k-th pixel in
// each direction). The noise comes from the differences of neighbouring samples, the sky's
// level from a low percentile, the white point from the brightest 3 x 3 patch of the view:
// a few hot or over-subtracted pixels set none of them. The own levels are used only where
// the disk stands LevelsLeastContrast_sigma above the sky (a frame of noise alone keeps the
// specified conversion) and
// - the threshold lies more than LevelsKeptThresholdShare of the way from the sky to the
//   white point (a dim disk: the threshold cuts into it, or lies above all of it), or
// - the threshold lies less than LevelsSkyMargin_sigma above the sky (a bright sky: the
//   threshold lets the sky through).

// What the file declares of its samples' depth beside their container.
struct TSampleDepth {
    int Bits = 0; // significant bits per sample (a SER's PixelDepthPerPlane); 0: none declared
};

enum class TLevelsUse {
    Specified, // samples as they are (8-bit) or by 1/255
    DimDisk,   // own levels: the disk is too dim for the threshold
    BrightSky, // own levels: the sky is too bright for the threshold
};

struct TWorkingLevels {
    TLevelsUse Use = TLevelsUse::Specified;
    double Black = 0;      // the sky's level: the sample that becomes 0 with the own levels
    double White = 0;      // the disk's white: the sample that becomes LevelsOwnWhite
    int FullScaleBits = 8; // the data's full scale: the depth declared, else the container's

    bool Own() const { return Use != TLevelsUse::Specified; }
    // The working sample of a `depth` (CV_8U, CV_16U, ...) sample: sample x Scale(depth) +
    // Offset(), rounded and clamped to 0..255.
    double Scale(int depth) const;
    double Offset() const;
};

// The view of at most this many pixels the levels are read from: enough for a planet a few
// dozen pixels across in a full frame, few enough to cost a fraction of the opening.
inline constexpr int LevelsViewPixels = 1 << 20;
// The sky's level: this percentile of the view, raised by its distance below a normal
// distribution's median in standard deviations of the noise. The sky covers more than this
// share of any frame that holds the whole disk (a disk inscribed in a square frame leaves it
// 21 %), and a few hot or over-subtracted pixels never reach it.
inline constexpr double LevelsSkyPercentile = 0.20;
inline constexpr double LevelsSkyPercentileSigmas = 0.8416;
// The noise: the median difference of neighbouring samples over that of two independent
// normal samples, 0.6745 x sqrt(2) standard deviations.
inline constexpr double LevelsNeighbourMedianSigmas = 0.9539;
// A disk this many standard deviations of the sky's noise above the sky stands out of it:
// the brightest 3 x 3 patch of noise alone lies about one above.
inline constexpr double LevelsLeastContrast_sigma = 10;
// The share of the way from the sky to the white point up to which the threshold is kept:
// 8-bit pictures put it between a tenth and a fifth (a disk at 50 to 100 % of their range)
// and keep their box; further up it cuts into a darkened limb, and rendered pictures' boxes
// err by 6 % and more from a quarter on, where their own levels err by 3 %.
inline constexpr double LevelsKeptThresholdShare = 0.2;
// The threshold this close above the sky's level lets the sky's noise through.
inline constexpr double LevelsSkyMargin_sigma = 3;
// The grey the disk's white becomes with the own levels: a well-exposed picture's disk, as the
// README's example draws it. The threshold then lies an eighth of the way from the sky.
inline constexpr double LevelsOwnWhite = 200;

// The levels of `decoded` (grey or colour, as decoded) for its working image. 8-bit pictures,
// and deep ones that are not 16-bit unsigned, always keep the specified conversion.
TWorkingLevels WorkingLevelsOf(const cv::Mat& decoded, TSampleDepth depth = {});

// "12-bit data, disk up to 60 % of full scale: measured on its own levels" (the white point's
// share), "16-bit data, sky at 40 % ..." (the sky's); empty for the specified conversion.
std::string LevelsNote(const TWorkingLevels& levels);
// The same in a few words: "dim 12-bit data: measured on its own levels", "bright sky: ...".
std::string LevelsShortNote(const TWorkingLevels& levels);
