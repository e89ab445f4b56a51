/*
 * Fits a natural cubic spline by solving its tridiagonal system in two stages: setNodes()
 * eliminates the part that depends on x alone, then setValues() sweeps one set of y through the
 * stored factors. setNodes() must therefore come first, and y must be as long as the nodes.
 * probe() reads only the nodes, so a probe serves later value sets until the nodes change.
 */
#include "NaturalSpline.h"

namespace qb {

void NaturalSpline::setNodes(const std::vector<double>& x)
{
    m_x = x;
    const std::size_t n = x.size();
    m_factor.assign(n, 0.0);
    m_sig.assign(n, 0.0);
    m_invP.assign(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        m_sig[i] = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = m_sig[i] * m_factor[i - 1] + 2.0;
        m_invP[i] = 1.0 / p;
        m_factor[i] = (m_sig[i] - 1.0) / p;
    }
}

void NaturalSpline::setValues(const std::vector<double>& y)
{
    m_y = y;
    const std::size_t n = m_x.size();
    m_y2.assign(n, 0.0);
    m_work.assign(n, 0.0);
    if (n < 3)
        return; // a straight line: both second derivatives stay 0
    const std::vector<double>& x = m_x;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double slopes = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        m_work[i] = (6.0 * slopes / (x[i + 1] - x[i - 1]) - m_sig[i] * m_work[i - 1]) * m_invP[i];
    }
    // Back substitution from n - 2 down to 0. The last m_y2 keeps its assigned 0, and m_factor[0]
    // and m_work[0] are 0, so the first comes out 0 too.
    for (std::size_t k = n - 1; k-- > 0;)
        m_y2[k] = m_factor[k] * m_y2[k + 1] + m_work[k];
}

NaturalSpline::Probe NaturalSpline::probe(double x) const
{
    Probe p;
    const std::size_t n = m_x.size();
    if (n < 2) {
        p.a = 1.0; // a single node (or none: at() gives 0)
        return p;
    }
    std::size_t lo = 0;
    std::size_t hi = n - 1;
    while (hi - lo > 1) {
        const std::size_t k = (hi + lo) / 2;
        if (m_x[k] > x)
            hi = k;
        else
            lo = k;
    }
    p.lo = lo;
    p.hi = hi;
    const double h = m_x[hi] - m_x[lo];
    if (h == 0.0)
        return p; // all weights 0
    p.a = (m_x[hi] - x) / h;
    p.b = (x - m_x[lo]) / h;
    p.ca = (p.a * p.a * p.a - p.a) * (h * h) / 6.0;
    p.cb = (p.b * p.b * p.b - p.b) * (h * h) / 6.0;
    return p;
}

} // namespace qb
