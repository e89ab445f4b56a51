/*
 * Builds an axis whose neighbouring points keep a constant ratio.
 */
#include "FrequencyGrid.h"

#include <cmath>

namespace qb {

FrequencyGrid::FrequencyGrid(double f0, double f1, int n)
{
    if (n < 1)
        return;
    m_freq.resize(static_cast<std::size_t>(n));
    // A single point has no interval; n - 1 would divide by zero.
    const double step = n > 1 ? std::log(f1 / f0) / (n - 1) : 0.0;
    for (int i = 0; i < n; ++i)
        m_freq[static_cast<std::size_t>(i)] = f0 * std::exp(i * step);
}

} // namespace qb
