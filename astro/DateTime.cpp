#include "astro/DateTime.h"
