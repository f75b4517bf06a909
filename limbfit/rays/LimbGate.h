#pragma once

#include "limbfit/LimbModel.h"
#include "limbfit/rays/LimbRays.h"

// Whether a fitted limb may be reported: its standard error is positive and finite, and the
// limb stands out of the noise around enough of the outline. In each of 16 sectors of the
// fitted outline, the median brightness of a band 2 px wide just inside it (two blur sigmas
// and a pixel in) must exceed that of the same band just outside by twice the sky's noise
// (from the robust spread of differences between neighbouring rays outside); at least a quarter of
// the sectors must hold: a full disk holds all, a crescent's bright limb covers half the outline
// but thins to nothing at its horns. A fit on noise alone (the same brightness on both sides) is
// never reported.
bool LimbReportable(const TLumaSampler& sampler, const TLimbFit& fit);
