// Must not compile: the camera readers link no Qt.
#include "camera/CaptureFacts.h"

#include <QString>
