#include "tools/accuracy/IndependentCases.h"

#include "astro/SaturnRings.h"
#include "measure/PreciseFocalLength.h"
#include "tools/independent/CameraRecord.h"
#include "tools/independent/IndependentRender.h"
#include "tools/independent/IndependentScenes.h"

namespace {

// The window's list: 0 "Sun" ... 5 "Saturn", 6 "Saturn(includes rings)".
int TargetIndex(const TIndependentCase& c) {
    return c.Rings ? 6 : int(c.Body);
}

} // namespace

std::vector<TAccuracyCase> IndependentAccuracyCases(unsigned seed) {
    std::vector<TAccuracyCase> cases;
    for (const TIndependentCase& made : IndependentCases(seed)) {
        TAccuracyCase c;
        c.Category = made.Category;
        c.TargetIndex = TargetIndex(made);
        c.Rings = made.Rings;
        c.Model = LimbModelFor(c.TargetIndex, made.Scene.Body.PhaseAngle_deg, made.RingOpening_deg);
        // The readout gives Saturn with its rings the diameter of its own ring radius.
        c.Diameter_arcsec = made.EquatorialDiameter_arcsec *
                            (made.Rings ? ReadoutRingRadius_km / SaturnEquatorialRadius_km : 1);
        c.Truth_px = made.Truth_px;
        c.Notes = made.Notes;
        c.Picture = [scene = made.Scene] { return RenderIndependent(scene); };
        // What the verbose lines read of a scene.
        c.Scene.BlurSigma = made.BlurSigma_px;
        c.Scene.PhaseAngle_deg = made.Scene.Body.PhaseAngle_deg;
        c.Scene.Depth =
            made.Scene.Camera.Bits == 8 || made.Scene.Camera.Tone != TToneCurve::Linear ? 8 : 16;
        cases.push_back(std::move(c));
    }
    return cases;
}
