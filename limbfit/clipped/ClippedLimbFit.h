#pragma once

#include "limbfit/LimbModel.h"
#include "limbfit/ellipse/EllipseFit.h"
#include "limbfit/profiles/LimbProfiles.h"
#include "limbfit/rays/LimbRaySets.h"
#include "limbfit/rays/LimbRays.h"

#include <optional>

// Where the limb fit (limbfit/LimbFit.h) meets a limb clipped at the full scale: telling it
// so, and placing it from the unclipped outer part of its profiles (limbfit/clipped/ClippedLimb.h).

// A limb clipped within two sigmas of its steepest fall (in most profiles) leaves too little
// of its blurred edge for the limb model: read as a level the clipped plateau moves the limb
// by percents. It is measured from the edge's outer part (FitClippedPart) instead. A bare
// surface's bright rim, clipped only at the limb, is modelled (its shape is known); clipped
// inside as well, the disk was overexposed. Clouds clipped over most of the profiles' inside
// are overexposed too, however far in the clipping starts (a limb darkened strongly under
// sharp seeing): their plateau misplaces the limb as well. The depths are taken from the
// steepest fall, not from the model's limb.
bool LimbClipped(const TOutlineProfiles& across, double sigma, bool bare);

// A limb clipped at the full scale in every colour: placed from the unclipped outer part of
// its profiles about `fit`'s inliers among `limb`'s rays, `reach` pixels inside and twice as
// far outside; no result, `clipped` in `why`, where too little of it is left to place it
// within 1.5 % of the diameter or its points do not trace a limb.
std::optional<TLimbFit> FitClippedPart(const TLumaSampler& sampler, const TLimbModel& model,
                                       const TEllipse& start, const TLimbPoints& limb,
                                       TEllipseFit fit, double reach, TLimbPart part,
                                       TLimbNoFit& why);
