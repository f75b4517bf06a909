#pragma once

#include "measure/FocalLength.h"
#include "measure/ResultLine.h"
#include "workflow/PictureOpening.h"
#include "workflow/ReadoutPass.h"

#include <opencv2/core/mat.hpp>

#include <string>

// One picture or video frame measured as the window's "Auto calculation" measures a picture
// on opening, for a readout and the optics: what a front without a hand on the points shows.
struct TAutomaticMeasurement {
    TOpening Opening; // its Bitmap empty unless kept
    TReadoutReport Readout;
    TResultInputs Result; // the result line's inputs
};

// The opening of `decoded` (its file declaring `depth`) with "Auto calculation" and the
// precise fit, for the readout's target, instant, place and diameter and the optics; `file`
// names it in the result line. `keep_bitmap` keeps the opening's bitmap (24-bit, with its
// marks and fitted limb; without it no mark is drawn and a grey picture gets no bitmap). A picture whose disk the detector misses but the limb fit measures
// is measured: its opening's box is empty (DiskFound false) and its result line has the
// precise focal length alone. Throws OrvalisError naming the first failure: the working
// image's, no disk above the threshold and no precise result either (before the focal
// length of its empty box fails), or the focal length's own.
TAutomaticMeasurement MeasureAutomatically(cv::Mat decoded, TSampleDepth depth,
                                           const TReadoutReport& readout, const TOptics& optics,
                                           std::string file, bool keep_bitmap);

// The message for a picture in which the detector finds no disk.
std::string NoDiskMessage();
