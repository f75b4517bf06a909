// Must not compile: the imaging layer never sees the window.
#include "imaging/DiskDetector.h"

#include "app/MainUnit.h"
