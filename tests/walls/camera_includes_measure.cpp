// Must not compile: camera files take the target names from astro, never the readout's library.
#include "camera/CaptureFacts.h"

#include "measure/Readout.h"
