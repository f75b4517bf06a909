// Must not compile: the workflow is what the plot draws, never the other way round.
#include "workflow/FocalLengthSummary.h"

#include "plot/FocalLengthPlot.h"
