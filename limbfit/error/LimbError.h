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

// The fitted limb of `fit`: its standard error adds to `statistical` a share of the blur
// correction from `firstSemiMajor` (the steepest falls' fit), a share of the blur `sigma`
// with a floor for the pixel grid, and `doubt` (pixels), all in quadrature.
TLimbFit LimbResult(const TEllipseFit& fit, double statistical, double sigma, double firstSemiMajor,
                    double doubt);

// The light fading towards the terminator pulls a dark limb left in the fit in by up to
// about the terminator's depth, a (1 - cos i): that much (pixels) as a doubt, none on the
// bright limb alone.
double DarkLimbDoubt(const TLimbModel& model, const TEllipse& e, TLimbPart part);

// A fit that strayed far from the coarse outline `start` has followed something else: false,
// no result rather than a guess.
bool Plausible(const TEllipse& fitted, const TEllipse& start);

// Limb points of a real limb scatter about the fitted outline by a fraction of the blur (at
// most a third on the rendered sets); scattered by more than it, they trace something else,
// such as a globe merged with nearly edge-on rings: false, no result rather than a guess.
bool FollowsTheLimb(const TEllipseFit& fit, double sigma);
