#pragma once

// How many pictures or frames are measured at once: no more jobs than the cores this process
// may run on, nor than there are items (one picture gets every core through the fit's own
// threads instead).

// The cores this process may run on: its affinity (taskset, a container's CPU set), at least 1.
int UsableCores();

struct TJobCount {
    int Jobs = 1;
    bool Capped = false; // a request beyond the cores, cut to them: more would only hold memory
};

// The jobs for `items` pictures or frames: `requested` (0: one per core) within `cores` and
// within the items, at least 1.
TJobCount JobCountFor(int requested, long long items, int cores);
