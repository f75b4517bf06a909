// Must not compile: the plot serves the window and orvalis-cli alike, and sees neither.
#include "plot/FocalLengthPlot.h"

#include "app/MainUnit.h"
