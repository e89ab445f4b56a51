#pragma once

#include <vector>

namespace qb {

// Natural cubic spline (second derivative zero at both ends) through nodes given by
// ascending x. Nodes with equal x are not supported: merge them before fitting.
class NaturalSpline {
public:
    // Fits the spline; x ascending, x.size() == y.size().
    void fit(const std::vector<double>& x, const std::vector<double>& y);
    // The spline at x, found by bisection; outside the nodes the nearest end interval is
    // extended. One node gives its value everywhere, none gives 0.
    double operator()(double x) const;

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<double> m_y2;   // second derivatives
    std::vector<double> m_work; // decomposition of the tridiagonal system
};

} // namespace qb
