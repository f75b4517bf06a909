#include "astro/NumberFormat.h"
