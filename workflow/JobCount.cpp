#include "workflow/JobCount.h"

#include <sched.h>

#include <algorithm>
#include <thread>

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return std::max(1, int(std::thread::hardware_concurrency()));
}

TJobCount JobCountFor(int requested, long long items, int cores) {
    cores = std::max(1, cores);
    TJobCount count;
    count.Capped = requested > cores;
    const int wanted = requested > 0 ? std::min(requested, cores) : cores;
    count.Jobs = int(std::clamp<long long>(items, 1, wanted));
    return count;
}
