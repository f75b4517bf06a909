#pragma once

// What the fuzz targets share: their limits, the program's with pictures of at most 4
// megapixels (as the image library's own limit is set for the run), so the time goes to the
// readers' logic rather than to filling large buffers, every check of a limit still reached;
// and the end of a run at a broken invariant.

#include "imaging/PictureLimits.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

// A broken invariant is a finding: named on standard error, then an abort libFuzzer keeps.
inline void Require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "Broken invariant: %s\n", what);
    std::abort();
}

inline const TPictureLimits& Limits() {
    static const TPictureLimits limits = [] {
        constexpr int64_t FuzzPixels = int64_t(1) << 22;
        constexpr int64_t FuzzSampleBytes = int64_t(64) << 20; // 4 MP of 16 bytes a pixel
        TPictureLimits fuzz;
        fuzz.Pixels = FuzzPixels;
        fuzz.SampleBytes = FuzzSampleBytes;
        return fuzz;
    }();
    return limits;
}

} // namespace fuzzsupport
