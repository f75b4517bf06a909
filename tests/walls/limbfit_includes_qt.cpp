// Must not compile: the limb fit sees OpenCV's core and imgproc, and nothing of Qt.
#include "limbfit/edge/EdgeModel.h"

#include <QImage>
