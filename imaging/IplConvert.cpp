#include "imaging/IplConvert.h"
