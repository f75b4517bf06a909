#include "astro/AstroAngleUnit.h"
