#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

// The normal distribution's constants, the two medians and the robust scales and weights
// that every part of the fit, and the fronts' summaries, share.

// A normal scatter's sigma over its median absolute deviation, 1 / Phi^-1(3/4).
inline constexpr double MadToSigma = 1.4826;
// A Gaussian's full width at half maximum over its sigma, 2 sqrt(2 ln 2), to ten digits.
inline constexpr double FwhmPerSigma = 2.354820045;
// Huber's and Tukey's tuning in scale units: 95 % efficiency at the normal distribution
// (Holland and Welsch 1977, Commun. Statist. A6, 813).
inline constexpr double HuberTuning = 1.345;
inline constexpr double TukeyTuning = 4.685;

// The element at the middle, the upper of the two middle ones for an even count (no mean):
// one of the values itself. `values` not empty.
inline double UpperMedian(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The median as statistics defines it: the mean of the two middle values for an even count;
// NaN for none.
inline double MiddleMedian(std::vector<double> values) {
    if (values.empty()) {
        return NAN;
    }
    const std::size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half),
                     values.end());
    const double upper = values[half];
    if (values.size() % 2 == 1) {
        return upper;
    }
    return (*std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half)) +
            upper) /
           2;
}

// A normal scatter's sigma from deviations about 0: MadToSigma times their upper median
// absolute value. `deviations` not empty.
inline double RobustSigma(const std::vector<double>& deviations) {
    std::vector<double> sizes(deviations.size());
    std::transform(deviations.begin(), deviations.end(), sizes.begin(),
                   [](double d) { return std::abs(d); });
    return MadToSigma * UpperMedian(std::move(sizes));
}

// Tukey's biweight of a deviation `z` in units of its reach: (1 - z^2)^2 inside, 0 beyond.
inline double TukeyWeight(double z) {
    return std::abs(z) < 1 ? (1 - z * z) * (1 - z * z) : 0.0;
}

// Huber's weight of a deviation's size `z` in units of its reach: 1 inside, 1 / z beyond.
inline double HuberWeight(double z) {
    return z <= 1 ? 1.0 : 1.0 / z;
}
