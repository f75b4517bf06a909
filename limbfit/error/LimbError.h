#pragma once

#include "limbfit/LimbModel.h"
#include "limbfit/ellipse/EllipseFit.h"
#include "limbfit/profiles/LimbProfiles.h"
#include "limbfit/rays/LimbRaySets.h"

// The limb fit's standard error and the rules that refuse a fit that followed something
// other than the limb (limbfit/LimbFit.h).

// The scatter's variance of `limb`'s fitted semi-major axis (pixels squared), inflated where
// neighbouring rays share the blur `sigma`'s pixels, or the block jackknife's where errors
// along stretches of the limb make it larger.
double StatisticalVariance(const TLimbPoints& limb, const TEllipseFit& fit, const TLimbModel& model,
                           double sigma);

// What moves the limb beyond the scatter on the steepest falls' path (semi-major pixels).
struct TLimbDoubts {
    double DarkLimb_px = 0;        // DarkLimbDoubt
    double MeanOffsetError_px = 0; // the mean profile's limb from its misfit (TEdgeModel)
    double RivalLawShift_px = 0;   // to the outline of a limb law that fits as well (0: none)
};

// The fitted limb of `fit`: its standard error adds to `statistical` a share of the blur
// correction from `firstSemiMajor` (the steepest falls' fit), a share of the blur `sigma`
// with a floor for the pixel grid, and shares of `doubts`, all in quadrature, each term kept.
TLimbFit LimbResult(const TEllipseFit& fit, double statistical, double sigma, double firstSemiMajor,
                    const TLimbDoubts& doubts);

// The same for a limb clipped in every colour, placed from its edge's outer part: the doubts
// are the dark limb's, a share of `clippedOffsetError_px` (its mean edge's standard error) and a
// share of the blur.
TLimbFit ClippedLimbResult(const TEllipseFit& fit, double statistical, double sigma,
                           double firstSemiMajor, double darkLimb_px, double clippedOffsetError_px);

// Latitude bands: the shift of the diameter that profiles reaching deeper give,
// `deeperDiameter_px`, joins `result`'s standard error.
void AddBandedReach(TLimbFit& result, double deeperDiameter_px);

// The light fading towards the terminator pulls a dark limb left in the fit in by up to
// about the terminator's depth, a (1 - cos i): that much (pixels) as a doubt, none on the
// bright limb alone.
double DarkLimbDoubt(const TLimbModel& model, const TEllipse& e, TLimbPart part);

// Of the coarse outline's radius: a fit that strays further has followed something else (the
// threshold's outline is never that far off a disk's limb).
inline constexpr double StrayShare = 0.25;

// A fit that strayed far from the coarse outline `start` has followed something else: false,
// no result rather than a guess.
bool Plausible(const TEllipse& fitted, const TEllipse& start);

// Limb points of a real limb scatter about the fitted outline by a fraction of the blur (at
// most a third on the rendered sets); scattered by more than it, they trace something else,
// such as a globe merged with nearly edge-on rings: false, no result rather than a guess.
bool FollowsTheLimb(const TEllipseFit& fit, double sigma);
