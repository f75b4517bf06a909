#include "workflow/JobCount.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <limits>

namespace {

constexpr long long ManyItems = std::numeric_limits<long long>::max();

TEST(JobCount, WithinTheCoresAndTheItems) {
    struct TCase {
        const char* Name;
        int Requested;
        long long Items;
        int Cores;
        int Jobs;
        bool Capped;
    };
    const TCase cases[] = {
        {"one picture gets one job, its fit every core", 0, 1, 5, 1, false},
        {"many pictures one job per core", 0, 40, 5, 5, false},
        {"fewer pictures than cores", 0, 3, 5, 3, false},
        {"a video counts as many", 0, ManyItems, 3, 3, false},
        {"a request within the cores holds", 2, 40, 5, 2, false},
        {"a request beyond the cores is cut and said", 256, ManyItems, 3, 3, true},
        {"cut to the items too", 256, 2, 3, 2, true},
        {"no item still one job", 0, 0, 4, 1, false},
        {"no core seen counts as one", 0, 10, 0, 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TJobCount count = JobCountFor(c.Requested, c.Items, c.Cores);
        EXPECT_EQ(count.Jobs, c.Jobs);
        EXPECT_EQ(count.Capped, c.Capped);
    }
}

// The count follows the process's affinity, as taskset sets it, not the machine's cores.
TEST(JobCount, UsableCoresFollowTheAffinity) {
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const int pinned = UsableCores();
    ::sched_setaffinity(0, sizeof saved, &saved);
    EXPECT_EQ(pinned, 1);
    EXPECT_EQ(UsableCores(), CPU_COUNT(&saved));
}

} // namespace
