#pragma once

#include <cstddef>
#include <vector>

namespace qb {

// The common logarithmic frequency axis (Hz) of every frequency-domain curve.
// Value i of a curve belongs to entry i.
class FrequencyGrid {
public:
    FrequencyGrid() = default;
    // Entry i = f0 * exp(i * ln(f1 / f0) / (n - 1)); n >= 2 expected.
    FrequencyGrid(double f0, double f1, int n);

    std::size_t size() const { return m_freq.size(); }
    double operator[](std::size_t i) const { return m_freq[i]; }
    const std::vector<double>& values() const { return m_freq; }
    double front() const { return m_freq.front(); }
    double back() const { return m_freq.back(); }
    bool empty() const { return m_freq.empty(); }

private:
    std::vector<double> m_freq;
};

} // namespace qb
