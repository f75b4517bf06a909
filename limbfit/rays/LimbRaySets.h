#pragma once

#include "limbfit/LimbModel.h"
#include "limbfit/ellipse/EllipseFit.h"
#include "limbfit/rays/LimbRays.h"

#include <vector>

// The rays along which the limb fit looks for the limb, and which of them it keeps: off the
// frame's edge, off Saturn's rings and globe, on the bright limb of a body in phase.

// Shared by the ray sets, the limb fit and Saturn's fits.
// Blur sigmas searched and profiled about the outline: the blurred step is within 0.14 % of
// its levels there.
inline constexpr double BlurReach = 3;
// Beyond the blur's reach: the pixel a bilinear sample reads and one more, for the slope.
inline constexpr double ReachMargin_px = 2;
// The shortest search on a seed ray: the coarse outline, found on a copy of at most 1000 px a
// side, is a reduced pixel or so off, 6 px on a 6000 px picture.
inline constexpr double SeedWindowMin_px = 6;
// A seed this elongated includes the rings: a globe's stays under Saturn's 1.11, rings open
// 2 degrees and more reach 2.27 times the globe's radius.
inline constexpr double RingsElongation = 1.5;
// Below this phase (degrees) the terminator lies within 0.004 % of the radius at the limb:
// the whole limb is bright.
inline constexpr double PhaseNegligible_deg = 0.5;

// One sampling ray.
struct TRay {
    TPoint2 Base; // the ray's origin on the outline (normals) or the centre (seed rays)
    TPoint2 Dir;  // unit, outward
    double Start = 0;
    int Count = 0;
    double Curvature = 0; // radius of curvature of the outline there, pixels (0: unknown)
};

TProfileLine LineOf(const TRay& ray);
// Rays for an outline of this perimeter: one every 2 px, 64 to 720 (64 for NaN).
int RayCount(double perimeter_px);
double Perimeter(const TEllipse& e);

// The part of the limb a fit uses.
enum class TLimbPart {
    Whole,
    BrightLimb, // of a globe in phase: see OnBrightLimb
};
// The parts to try, the first alone unless a second is given: a bare globe in phase its
// bright limb; Saturn's globe in phase its bright limb and its whole limb (the rings may
// leave too little of the bright one); anything else its whole limb.
std::vector<TLimbPart> LimbParts(const TLimbModel& model);
// Is the outline point at direction `dir` (from the centre) on the usable limb of a globe in
// phase: the bright limb clear of the terminator's ends, or a dark limb whose terminator lies
// within 0.05 px of it? Past quadrature the lit crescent must be wider than the reach and
// its margin: a crescent's profiles end short of its terminator (see InwardReach).
bool OnBrightLimb(const TLimbModel& model, double sunAngle, TPoint2 dir, double radius,
                  double reach);

// Past quadrature, whether `usable` normals on a crescent's bright limb (OnBrightLimb) hold the
// outline's centre and size apart: at least 24, or on a disk with fewer than 200 normals
// around it (at their 2 px spacing) as large a share of them, the same arc.
bool CrescentArcHolds(std::size_t usable, const TEllipse& e);
// Whether a crescent's fit holds its size better than the coarse outline beyond it: its
// standard error within 2 % of the diameter.
bool CrescentHoldsSize(const TLimbFit& fit);

// Rays from the seed ellipse's centre across its outline (+-a quarter of its radius, or with
// `fromCentre` from the centre itself out); those crossing Saturn's rings are left out.
std::vector<TRay> SeedRays(const TEllipse& start, const TLimbModel& model, bool fromCentre = false);
// Normals of `e`, spaced evenly in eccentric anomaly, profiled over +-reach; left out where
// the outline bends tighter than the reach, near Saturn's rings, or, for the bright limb, off
// the usable limb of a globe in phase.
std::vector<TRay> NormalRays(const TEllipse& e, const TLimbModel& model, double sunAngle,
                             double reach, TLimbPart part);
