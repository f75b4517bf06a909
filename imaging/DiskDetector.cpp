#include "imaging/DiskDetector.h"
