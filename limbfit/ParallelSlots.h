#pragma once

#include <opencv2/core/utility.hpp>

#include <cstddef>

// Runs `item(i)` for every i in 0..count, the items shared out among the cores. Each item
// must write only its own slot (element i of a result sized before), so that the results are
// those of a plain loop whatever the order the items run in. An item's exception is thrown
// again to the caller.
template <typename Item> void ForEachSlot(std::size_t count, const Item& item) {
    cv::parallel_for_(cv::Range(0, int(count)), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            item(static_cast<std::size_t>(i));
        }
    });
}
