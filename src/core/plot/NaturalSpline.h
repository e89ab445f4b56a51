#pragma once

#include <cstddef>
#include <vector>

namespace qb {

// Natural cubic spline (second derivative zero at both ends) through nodes given by
// ascending x. Nodes with equal x are not supported: merge them before fitting.
// The work that depends on x only is done once by setNodes, so that many value sets on the
// same nodes (the columns of a polar map) cost one tridiagonal sweep each.
class NaturalSpline {
public:
    // Nodes at ascending, distinct x.
    void setNodes(const std::vector<double>& x);
    // Values at the nodes (as many as nodes); computes the second derivatives.
    void setValues(const std::vector<double>& y);
    void fit(const std::vector<double>& x, const std::vector<double>& y)
    {
        setNodes(x);
        setValues(y);
    }

    // A position prepared for evaluation with any values on the current nodes: the
    // bracketing nodes found by bisection (outside the nodes, the nearest end interval) and
    // the weights of their values and second derivatives.
    struct Probe {
        std::size_t lo = 0;
        std::size_t hi = 0;
        double a = 0.0; // weight of y[lo]
        double b = 0.0; // weight of y[hi]
        double ca = 0.0; // weight of y2[lo]
        double cb = 0.0; // weight of y2[hi]
    };
    Probe probe(double x) const;
    // The spline at a probe; 0 without nodes, the value of a single node everywhere.
    double at(const Probe& p) const
    {
        if (m_y.empty())
            return 0.0;
        return combine(p, m_y[p.lo], m_y[p.hi], m_y2[p.lo], m_y2[p.hi]);
    }
    // The spline at a probe from its bracketing nodes' values and second derivatives, for any
    // arithmetic type (vector lanes of many value sets too).
    template <typename T>
    static T combine(const Probe& p, const T& yLo, const T& yHi, const T& y2Lo, const T& y2Hi)
    {
        return p.a * yLo + p.b * yHi + p.ca * y2Lo + p.cb * y2Hi;
    }
    double operator()(double x) const { return at(probe(x)); }
    // The second derivatives at the nodes of the last values.
    const std::vector<double>& secondDerivatives() const { return m_y2; }

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<double> m_y2; // second derivatives
    std::vector<double> m_work; // right-hand side of the forward sweep
    std::vector<double> m_factor; // x-only factors of the sweep: (sig - 1) / p
    std::vector<double> m_sig;
    std::vector<double> m_invP;
};

} // namespace qb
