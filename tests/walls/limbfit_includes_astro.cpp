// Must not compile: the limb fit is given its body as plain values, never the astro layer.
#include "limbfit/saturn/RingPlaneFit.h"

#include "astro/PreciseEphemeris.h"
