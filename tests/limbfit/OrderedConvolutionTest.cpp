#include "limbfit/edge/OrderedConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iomanip>
#include <random>
#include <vector>

namespace {

// The plain double loop the blurred shapes were made with: the reference, to the last bit.
std::vector<double> PlainConvolution(const std::vector<double>& values,
                                     const std::vector<double>& kernel, std::ptrdiff_t reach) {
    const auto count = static_cast<std::ptrdiff_t>(values.size());
    std::vector<double> sums;
    for (std::ptrdiff_t t = -reach; t < count; ++t) {
        double sum = 0;
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, t - reach);
             j < std::min(count, t + reach); ++j) {
            sum += kernel[static_cast<std::size_t>(t - j - 1 + reach)] *
                   values[static_cast<std::size_t>(j)];
        }
        sums.push_back(sum);
    }
    return sums;
}

// Sizes about the lanes' width and the kernel's, shapes shorter than the kernel's reach, and
// values spread over many magnitudes so that a sum added in another order rounds otherwise.
TEST(OrderedConvolution, SameBitsAsThePlainLoop) {
    struct TSize {
        std::size_t Samples, Reach;
    };
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const TSize size : {TSize{1, 1},
                             {1, 9},
                             {7, 3},
                             {8, 4},
                             {9, 4},
                             {17, 40},
                             {40, 17},
                             {1204, 494},
                             {1221, 1440},
                             {333, 0}}) {
        SCOPED_TRACE(testing::Message() << size.Samples << " samples, reach " << size.Reach);
        std::vector<double> values(size.Samples), kernel(2 * size.Reach + 1);
        for (double& v : values) {
            v = unit(random) * std::pow(10.0, 8 * unit(random) - 4);
        }
        for (double& w : kernel) {
            w = unit(random);
        }
        const std::vector<double> expected =
            PlainConvolution(values, kernel, std::ptrdiff_t(size.Reach));
        const std::vector<double> actual = ConvolveInOrder(values, kernel, size.Reach);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(actual[i], expected[i])
                << std::setprecision(17) << "output " << i << ": plain loop " << expected[i]
                << ", ordered " << actual[i];
        }
    }
}

} // namespace
