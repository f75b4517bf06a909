// Must not compile: the astro layer sees the standard library and nothing of Qt.
#include "astro/DateTime.h"

#include <QString>
