#include "astro/AstronomyUnit.h"
