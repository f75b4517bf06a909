// Must not compile: the limb fit takes a decoded picture and never sees the decoders.
#include "limbfit/LimbFit.h"

#include "imaging/PictureDecoding.h"
