#include "astro/AstropyUnit.h"
