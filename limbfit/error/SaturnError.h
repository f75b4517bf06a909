#pragma once

#include "limbfit/LimbModel.h"

// The standard errors of Saturn's ring-plane and globe fits (limbfit/saturn/), each term kept.

// What the ring plane's fit leaves: the scatter's variance of the semi-major axis (picture
// pixels squared), the blur in picture and in crop pixels, picture pixels per crop pixel,
// whether the rings are too thin across for the blur, the share of the A ring's pixels
// clipped, and how far the spread light moved the edge (crop pixels).
struct TRingPlaneDoubts {
    double Statistical = 0;
    double Sigma_px = 0;
    double CropSigma_px = 0;
    double Factor = 1;
    bool ThinRings = false;
    double ClippedShare = 0;
    double SpreadShift_px = 0;
};

// `result`'s standard error and terms from the ring plane's doubts.
void SetRingPlaneError(TLimbFit& result, const TRingPlaneDoubts& doubts);

// `result`'s standard error and terms for Saturn's globe fitted among its rings: the scatter's
// variance (picture pixels squared), shares of the blur `sigma_px` (picture pixels) and of the
// spread light's shift (crop pixels, `factor` picture pixels each).
void SetGlobeLimbError(TLimbFit& result, double statistical, double sigma_px, double factor,
                       double spreadShift_px);

// The rings' fit `rings` as a measure of the globe's diameter, `ringOuterRatio` times smaller.
TLimbFit GlobeFromRings(const TLimbFit& rings, double ringOuterRatio);

// The globe's limb and the rings' measure of it weighed by their variances; where they
// disagree beyond their errors the error grows by the disagreement (the Birge ratio), so that
// neither hides a fault.
TLimbFit CombineGlobeAndRings(const TLimbFit& limb, const TLimbFit& fromRings);
