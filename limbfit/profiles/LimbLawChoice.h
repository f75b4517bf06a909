#pragma once

#include "limbfit/edge/EdgeModel.h"
#include "limbfit/profiles/LimbProfiles.h"

#include <optional>

// The limb on each profile under the lunar-Lambert law or Minnaert's, as their single
// profiles tell them apart, first on a sample of them: where one law's median misfit is
// LawMisfitRatio below the other's, that law's; where they fit about as well (noise, a flaw of
// the picture) lunar-Lambert's, Minnaert's on the sample kept as the rival whose outline shows
// how far the law's freedom moves the limb.
struct TLawChoice {
    TProfileOffsets Offsets;
    double Sigma_px = 0;
    std::optional<TProfileOffsets> Rival;
    double RivalSigma_px = 0;
};

// The bare surface's law for profiles `across`, from the mean profile's limb model `edge`
// (its Minnaert exponent, if any, tried against lunar-Lambert on `lunarBare`), `reach`
// pixels searched about the outline.
TLawChoice LearnLaw(const TOutlineProfiles& across, const TEdgeModel& edge,
                    const TBareSurface& lunarBare, double reach);

// How far the rival law's outline lies from `fit`'s: the distance between the semi-major axes
// of `fit` and of the rival's points fitted from it (pixels); zero without a rival or where
// its points do not fit.
double RivalLawShift(const TOutlineProfiles& across, const TLawChoice& law, const TEllipseFit& fit,
                     const TLimbModel& model);
