// Must not compile: the workflow serves the window and never sees it.
#include "workflow/PictureOpening.h"

#include "app/MainUnit.h"
