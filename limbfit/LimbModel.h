#pragma once

// The limb fit's description of a body and its result, without OpenCV, for the layers above.

#include <array>
#include <cmath>

// What the picture is expected to show: the outline to fit and what may hide parts of it.
enum class TLimbOutline {
    Globe, // the body's limb: its equator is the diameter
    Rings, // the outer edge of Saturn's rings: the ring diameter
};

// Saturn's ring plane as the ring fits draw it: where its zones begin, in outer radii of the
// A ring (the rings' outline), the globe's equator there and its polar over equatorial radius.
// All 0 for a body without rings; the fits of Saturn need them.
struct TRingZones {
    double ARingInner = 0;
    double BRingOuter = 0; // the Cassini division's inner edge
    double BRingInner = 0;
    double CRingInner = 0;
    double GlobeEquator = 0;
    double GlobePolarRatio = 0;
};

struct TLimbModel {
    TLimbOutline Outline = TLimbOutline::Globe;
    // Minor over major axis of the outline as seen: 1 - apparent flattening for a globe (1 for
    // a round body), |sin B| for the rings (B: their opening towards the observer).
    double AxisRatio = 1;
    // A bare, dusty surface (Mercury, Mars): it does not darken towards its limb, and lit
    // obliquely it shows a bright rim there; clouds and gas darken towards the limb.
    bool BareSurface = false;
    // Sun-body-observer. Beyond 0.5 degrees a globe is fitted on its bright limb and where its
    // terminator lies within 0.05 px of the dark limb; Saturn's globe also on its whole limb,
    // the fit with the smaller standard error kept.
    double PhaseAngle_deg = 0;
    // Clouds in latitude bands (Jupiter, Saturn's globe): profiles crossing a band change
    // brightness inwards, which on a small disk moves the fitted limb (see the limb fit).
    bool Banded = false;
    // Saturn's globe: limb stretches crossed by the rings are skipped. Radii in equatorial
    // radii of the globe; 0 when the body has no rings.
    double RingOuterRatio = 0;
    double RingInnerRatio = 0;
    double RingAxisRatio = 0; // |sin B|
    TRingZones RingZones;
};

// Why a fit gives no result.
enum class TLimbNoFit {
    NoBody,        // no disk stands out of the sky
    TooFewPoints,  // too few limb points remain for an ellipse
    NoLimbProfile, // no limb model fits the profiles across the limb
    Implausible,   // the fit strays more than a quarter from the coarse outline's size
    NotClear,      // the limb found is not closed and clear of the noise
    Clipped,       // the limb is clipped at the picture's full scale
    Scattered,     // the limb points scatter by more than the blur
    ThinCrescent,  // the crescent too narrow for the blur's reach, or too short to hold
                   // the size
};

// What the diameter's standard error is made of: each term one standard error of the diameter
// on its own (pixels), 0 where the fit's path has none. They add in quadrature.
struct TLimbErrorTerms {
    double Scatter_px = 0;        // the limb's points (or pixels) about the fitted model
    double BlurCorrection_px = 0; // a share of the correction for the blur and limb darkening
    double Blur_px = 0;           // a share of the blur: its true shape is only near a Gaussian
    double Floor_px = 0;          // the pixel grid's floor, which the blur's share adds to
                                  // linearly: what it adds to their sum's square
    double MeanMisfit_px = 0;     // a limb shape the model misses, seen in the mean profile
    double LimbLaw_px = 0;        // a bare surface's two limb laws that fit alike
    double DarkLimb_px = 0;       // a dark limb pulled in by the light fading to the terminator
    double BandedReach_px = 0;    // latitude bands: the shift the deeper profiles give
    double ClippedEdge_px = 0;    // a limb clipped in every colour: its edge's own error
    double ClippedBlur_px = 0;    // the same: a share of the blur it leaves free
    double ThinRings_px = 0;      // rings too thin across to be told from the blur
    double ClippedRings_px = 0;   // an A ring clipped in part
    double SpreadLight_px = 0;    // Saturn: what the light spread wider than the blur moves
    double Disagreement_px = 0;   // Saturn's globe: its limb and its rings beyond their errors
};

// Every term once, for code that walks them all (combining, scaling, checking).
inline constexpr std::array<double TLimbErrorTerms::*, 14> LimbErrorTermMembers = {
    &TLimbErrorTerms::Scatter_px,     &TLimbErrorTerms::BlurCorrection_px,
    &TLimbErrorTerms::Blur_px,        &TLimbErrorTerms::Floor_px,
    &TLimbErrorTerms::MeanMisfit_px,  &TLimbErrorTerms::LimbLaw_px,
    &TLimbErrorTerms::DarkLimb_px,    &TLimbErrorTerms::BandedReach_px,
    &TLimbErrorTerms::ClippedEdge_px, &TLimbErrorTerms::ClippedBlur_px,
    &TLimbErrorTerms::ThinRings_px,   &TLimbErrorTerms::ClippedRings_px,
    &TLimbErrorTerms::SpreadLight_px, &TLimbErrorTerms::Disagreement_px,
};

// The terms' quadrature sum: the diameter's standard error they make (pixels).
inline double ErrorTermsTotal_px(const TLimbErrorTerms& terms) {
    double variance = 0;
    for (const auto member : LimbErrorTermMembers) {
        variance += terms.*member * (terms.*member);
    }
    return std::sqrt(variance);
}

// The fitted limb. Lengths in pixels of the picture, angles clockwise on the screen.
struct TLimbFit {
    double Diameter_px = 0;      // equatorial (or ring) diameter, corrected for the blur
    double DiameterError_px = 0; // one standard error: the terms' quadrature sum
    TLimbErrorTerms ErrorTerms;
    double CenterX = 0;
    double CenterY = 0;
    double Angle_deg = 0;         // from the x axis to the major axis, -90 < angle <= 90
    double AxisRatio = 1;         // minor over major, as given
    int PointsUsed = 0;           // limb points left after the outliers were dropped
    double Residual_px = 0;       // their rms distance from the fitted outline
    double BlurSigma_px = 0;      // the Gaussian blur found at the limb
    double BlurCorrection_px = 0; // added to the diameter for the blur and limb darkening
};
