#pragma once

#include "tools/synth/SyntheticPlanet.h"

// The bodies whose surfaces the accuracy pictures mark.
enum class TFeatureBody { Sun, Mercury, Venus, Mars, Jupiter, Saturn };

// Adds what the body's surface shows on a real night to a share of each category's pictures,
// chosen by the picture's index so that every set spreads them alike: sunspots and faculae,
// Mercury's bright and dark spots, Venus's faint clouds, Mars's maria and polar caps, Jupiter's
// Great Red Spot, ovals and barges, Saturn's storms, in some pictures reaching the limb; and
// Jupiter's moons in transit with their shadows, some at the limb. The strengths come from a
// generator of their own, seeded by the picture's noise seed (drawn from the set's), the body
// and the index, so that the pictures' other draws stay as they were.
void AddSurfaceFeatures(TSynthScene& scene, TFeatureBody body, int index);
