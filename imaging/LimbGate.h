#pragma once

#include "imaging/LimbModel.h"
#include "imaging/LimbRays.h"

// Whether a fitted limb may be reported: its standard error is positive and finite, and the
// limb is closed and stands out of the noise. Around the fitted outline, in 16 sectors, the
// median brightness of a band just inside (past the blur) must exceed that of a band just
// outside by twice the sky's noise (the robust spread of the outside band); at least half
// the sectors must hold, as the bright limb of a body at any phase covers half its outline.
// A fit on noise alone (the same brightness on both sides) is never reported.
bool LimbReportable(const TLumaSampler& sampler, const TLimbFit& fit);
