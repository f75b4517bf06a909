#include "limbfit/edge/OrderedConvolution.h"

#include <algorithm>
#include <array>

namespace {

// Outputs summed side by side: eight doubles fill two AVX registers or four SSE ones.
constexpr std::size_t Lanes = 8;

} // namespace

std::vector<double> ConvolveInOrder(const std::vector<double>& values,
                                    const std::vector<double>& kernel, std::size_t reach) {
    const std::size_t n = values.size();
    const std::size_t outputs = n + reach;
    const std::size_t taps = 2 * reach;
    // Output e sums padded[e + m] for m = 0 .. taps - 1, that is j = e + m - 2 reach ascending,
    // with weight kernel[taps - 1 - m].
    std::vector<double> padded(taps + outputs + Lanes + reach, 0.0);
    std::copy(values.begin(), values.end(), padded.begin() + static_cast<std::ptrdiff_t>(taps));
    std::vector<double> reversed(kernel.begin(),
                                 kernel.begin() + static_cast<std::ptrdiff_t>(taps));
    std::reverse(reversed.begin(), reversed.end());
    std::vector<double> sums(outputs + Lanes, 0.0);
    for (std::size_t e = 0; e < outputs; e += Lanes) {
        std::array<double, Lanes> lane{};
        const double* window = padded.data() + e;
        // Only the weights that meet a sample in some lane: the others add zeros.
        const std::size_t first = taps > e + Lanes - 1 ? taps - (e + Lanes - 1) : 0;
        const std::size_t end = std::min(taps, taps + n - e);
        for (std::size_t m = first; m < end; ++m) {
            const double weight = reversed[m];
            // Unrolled, the lanes stay in registers instead of a round trip through memory.
#pragma GCC unroll 8
            for (std::size_t q = 0; q < Lanes; ++q) {
                lane[q] += weight * window[m + q];
            }
        }
        std::copy(lane.begin(), lane.end(), sums.begin() + static_cast<std::ptrdiff_t>(e));
    }
    sums.resize(outputs);
    return sums;
}
