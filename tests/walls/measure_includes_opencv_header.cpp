// Must not compile: the measure layer sees the limb fit's values, never its OpenCV side.
#include "limbfit/LimbModel.h"

#include "limbfit/LimbFit.h"
