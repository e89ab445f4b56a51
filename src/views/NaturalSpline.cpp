/*
 * Solves a tridiagonal system for the second derivatives at the nodes, then blends the two nodes
 * around x with them. fit must run first and keeps its own copies of the nodes.
 */
#include "NaturalSpline.h"

namespace qb {

void NaturalSpline::fit(const std::vector<double>& x, const std::vector<double>& y)
{
    m_x = x;
    m_y = y;
    const std::size_t n = x.size();
    m_y2.assign(n, 0.0);
    m_work.assign(n, 0.0);
    if (n < 3)
        return; // a straight line: both second derivatives stay 0
    // Forward sweep of the tridiagonal system.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // For x 0, 1, 2 and y 0, 1, 0: sig is 0.5, p is 2, slopes is -2 and m_work[1] is -3, which
        // becomes the middle second derivative.
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * m_y2[i - 1] + 2.0;
        m_y2[i] = (sig - 1.0) / p;
        const double slopes = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        m_work[i] = (6.0 * slopes / (x[i + 1] - x[i - 1]) - sig * m_work[i - 1]) / p;
    }
    m_y2[n - 1] = 0.0;
    // Until this pass m_y2 holds the sweep's factors; going down replaces each with the result.
    for (std::size_t k = n - 1; k-- > 0;)
        m_y2[k] = m_y2[k] * m_y2[k + 1] + m_work[k];
}

double NaturalSpline::operator()(double x) const
{
    const std::size_t n = m_x.size();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return m_y[0];
    std::size_t lo = 0;
    std::size_t hi = n - 1;
    while (hi - lo > 1) {
        const std::size_t k = (hi + lo) / 2;
        if (m_x[k] > x)
            hi = k;
        else
            lo = k;
    }
    const double h = m_x[hi] - m_x[lo];
    if (h == 0.0)
        return 0.0;
    const double a = (m_x[hi] - x) / h;
    const double b = (x - m_x[lo]) / h;
    return a * m_y[lo] + b * m_y[hi] + ((a * a * a - a) * m_y2[lo] + (b * b * b - b) * m_y2[hi]) * (h * h) / 6.0;
}

} // namespace qb
