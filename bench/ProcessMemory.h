#pragma once

#include <cstdint>

// The process's own accounting of its memory (Linux /proc/self): resident set now and its
// peak since the last reset, in bytes; -1 when the kernel does not tell.
int64_t ResidentBytes();
int64_t PeakResidentBytes();

// Sets the peak back to the present resident set (Linux 4.0 and later); false when the
// kernel refuses, and then the peak is that of the whole process.
bool ResetPeakResident();
