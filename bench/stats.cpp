/*
 * Reduces the collected samples to a median, a minimum or a maximum, each of which throws
 * std::logic_error when nothing was added.
 */
#include "bench/stats.h"

#include <algorithm>
#include <stdexcept>

namespace filesend::bench {

double Samples::median() const {
    if (values_.empty()) throw std::logic_error("median of no samples");
    // Sorts a copy, so the samples keep their order of arrival.
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    if (sorted.size() % 2 == 1) return sorted[middle];
    // An even count averages the middle pair: 1, 3, 5, 9 gives 4.
    return (sorted[middle - 1] + sorted[middle]) / 2;
}

double Samples::min() const {
    if (values_.empty()) throw std::logic_error("min of no samples");
    return *std::min_element(values_.begin(), values_.end());
}

double Samples::max() const {
    if (values_.empty()) throw std::logic_error("max of no samples");
    return *std::max_element(values_.begin(), values_.end());
}

}  // namespace filesend::bench
