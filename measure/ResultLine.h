#pragma once

#include "astro/DateTime.h"
#include "astro/PreciseEphemeris.h"
#include "measure/FocalLength.h"
#include "measure/PreciseFocalLength.h"

#include <optional>
#include <string>
#include <vector>

// The result a photographer keeps of one picture, the same from every front: one line for the
// clipboard and the command line, and the caption of an annotated picture.

struct TResultInputs {
    std::string File; // as the front names the picture
    int TargetIndex = -1;
    TDateTimeFields UT; // the readout's instant, Universal Time
    TObserverPlace Observer;
    double ADArcSec = 0; // the readout's diameter the window's focal length divides by
    std::optional<TCompositeFL> Specified;
    std::optional<TPreciseFocalLength> Precise;
    std::string NoPreciseWhy; // in a word, when there is no precise result
    std::optional<double> PixelSize_um;
    std::optional<double> Aperture_mm;
};

// "FILE; Jupiter; 2015-03-01 00:00 UT; FL = 7712mm (F/38.0); precise FL = 7712.4 ± 6.1 mm
// (± 0.079 %), F/38.0, 0.1003"/px; pixel 3.75 µm, aperture 203 mm, 44.6", lon 127.03°,
// lat 37.52°" on one line; the user's decimal separator.
std::string ResultLine(const TResultInputs& inputs);

// The caption block's lines: both focal lengths with the precise error, the target and UT,
// the pixel size and aperture.
std::vector<std::string> CaptionLines(const TResultInputs& inputs);

// "2015-03-01 00:00 UT"
std::string UtText(const TDateTimeFields& ut);

// The shortest decimal text that reads back as `value`, with the user's separator.
std::string ShortNumber(double value);
