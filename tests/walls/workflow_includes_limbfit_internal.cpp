// Must not compile: the workflow sees the limb fit and its values, never the fit's rooms.
#include "limbfit/LimbFit.h"

#include "limbfit/edge/EdgeModel.h"
