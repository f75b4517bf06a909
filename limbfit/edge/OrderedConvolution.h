#pragma once

#include <cstddef>
#include <vector>

// A shape's samples convolved with a kernel, each output summed in the plain loop's order.
//
// Given: `values` (n samples), a `kernel` of at least 2 `reach` finite weights >= 0.
// Returned: for t = -reach .. n - 1, entry t + reach = the sum over j from max(0, t - reach)
//   up to min(n, t + reach) - 1, in that order, of kernel[t - j - 1 + reach] * values[j].
// Notes: several outputs are summed side by side over the samples padded with zeros (a weight
//   times zero adds nothing), so each sum, rounded term by term as in the plain loop, is its
//   to the last bit, only sooner.
std::vector<double> ConvolveInOrder(const std::vector<double>& values,
                                    const std::vector<double>& kernel, std::size_t reach);
