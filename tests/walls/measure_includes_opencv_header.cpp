// Must not compile: the measure layer sees the limb fit's values, never its OpenCV side.
#include "imaging/LimbModel.h"

#include "imaging/LimbFit.h"
