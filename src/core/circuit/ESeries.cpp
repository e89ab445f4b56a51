#include "ESeries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qb {

namespace {

// Ten times the values of one decade.
const std::vector<int>& decadeTimesTen(ESeries series)
{
    static const std::vector<int> none;
    static const std::vector<int> e6 = {10, 15, 22, 33, 47, 68};
    static const std::vector<int> e12 = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
    static const std::vector<int> e24 = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                         33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
    switch (series) {
    case ESeries::E6: return e6;
    case ESeries::E12: return e12;
    case ESeries::E24: return e24;
    case ESeries::None: break;
    }
    return none;
}

// m * 10^e as the double nearest to the decimal value: powers of ten up to 1e22 are exact, and
// one multiplication or division of exact operands rounds correctly.
double scaled(int m, int e)
{
    double p = 1.0;
    const int a = std::abs(e);
    if (a <= 22) {
        for (int i = 0; i < a; ++i)
            p *= 10.0;
    } else {
        p = std::pow(10.0, a);
    }
    return e >= 0 ? m * p : m / p;
}

constexpr double SameValue = 1e-9; // relative distance at which a value is a series value
constexpr double BoundSlack = 1e-12; // relative slack of the bounds check
// Values still free when the branch and bound evaluates their combinations outright: 2^3
// evaluations cost less than re-optimising three values.
constexpr int LeafValues = 3;
// More values than this are never enumerated in full.
constexpr int MaxExhaustive = 30;

bool withinBounds(double v, const OptimiserVariable& b)
{
    return v >= b.minimum * (1.0 - BoundSlack) && v <= b.maximum * (1.0 + BoundSlack);
}

// Nearer by ratio: a tie goes to the larger.
bool nearerBelow(double value, double below, double above) { return value * value < below * above; }

class Rounding {
public:
    Rounding(const LeastSquaresProblem& problem, const RoundingOptions& options, const OptimiserControl& control,
             RoundingResult& result)
        : m_problem(problem)
        , m_options(options)
        , m_control(control)
        , m_result(result)
    {
        m_innerControl.cancel = control.cancel;
    }

    // Evaluates the combination in `values`; keeps it when it is strictly better.
    void evaluate(const std::vector<double>& values)
    {
        if (cancelled())
            return;
        const double cost = evaluateCost(m_problem, values, m_residuals);
        ++m_result.evaluations;
        ++m_result.combinations;
        if (cost < m_result.cost) {
            m_result.cost = cost;
            m_result.values = values;
        }
        if (m_control.progress) {
            OptimiserProgress p;
            p.iteration = static_cast<int>(m_result.combinations);
            p.evaluations = m_result.evaluations;
            p.cost = cost;
            p.bestCost = m_result.cost;
            p.best = &m_result.values;
            m_control.progress(p);
        }
    }

    // Every combination of the two-candidate values twoWay[from...], the others as in `values`.
    // Gray-code order: each combination changes one value from the one before.
    void enumerate(std::vector<double> values, const std::vector<std::size_t>& twoWay, std::size_t from)
    {
        const std::size_t k = twoWay.size() - from;
        for (std::size_t q = from; q < twoWay.size(); ++q)
            values[twoWay[q]] = m_result.candidates[twoWay[q]][0];
        const std::uint64_t count = std::uint64_t(1) << k;
        for (std::uint64_t c = 0; c < count && !cancelled(); ++c) {
            const std::uint64_t gray = c ^ (c >> 1);
            for (std::size_t q = 0; q < k; ++q)
                values[twoWay[from + q]] = m_result.candidates[twoWay[from + q]][(gray >> q) & 1];
            evaluate(values);
        }
    }

    // The node where twoWay[0 .. depth) are snapped in `values`; the rest are free between their
    // candidates, starting from their values in `values`.
    void branch(std::vector<double> values, const std::vector<std::size_t>& twoWay, std::size_t depth)
    {
        if (cancelled())
            return;
        if (twoWay.size() - depth <= static_cast<std::size_t>(LeafValues)) {
            enumerate(std::move(values), twoWay, depth);
            return;
        }
        LeastSquaresProblem relaxed = m_problem;
        for (std::size_t j = 0; j < values.size(); ++j)
            relaxed.variables[j] = {values[j], values[j]};
        for (std::size_t q = depth; q < twoWay.size(); ++q) {
            const std::vector<double>& c = m_result.candidates[twoWay[q]];
            relaxed.variables[twoWay[q]] = {c.front(), c.back()};
        }
        const OptimiserResult bound = refine(relaxed, values, m_options.refine, m_innerControl);
        m_result.evaluations += bound.evaluations;
        if (cancelled() || !(bound.cost < m_result.cost))
            return;
        const std::size_t j = twoWay[depth];
        const std::vector<double>& c = m_result.candidates[j];
        const bool belowFirst = nearerBelow(bound.values[j], c[0], c[1]);
        for (int side = 0; side < 2; ++side) {
            std::vector<double> child = bound.values;
            child[j] = c[(side == 0) == belowFirst ? 0 : 1];
            branch(std::move(child), twoWay, depth + 1);
        }
    }

    bool cancelled()
    {
        if (!m_result.cancelled && m_control.cancelled())
            m_result.cancelled = true;
        return m_result.cancelled;
    }

private:
    const LeastSquaresProblem& m_problem;
    const RoundingOptions& m_options;
    const OptimiserControl& m_control;
    OptimiserControl m_innerControl;
    RoundingResult& m_result;
    std::vector<double> m_residuals;
};

} // namespace

const std::vector<double>& seriesDecade(ESeries series)
{
    static const auto make = [](ESeries s) {
        std::vector<double> v;
        for (int m : decadeTimesTen(s))
            v.push_back(m / 10.0);
        return v;
    };
    static const std::vector<double> none, e6 = make(ESeries::E6), e12 = make(ESeries::E12), e24 = make(ESeries::E24);
    switch (series) {
    case ESeries::E6: return e6;
    case ESeries::E12: return e12;
    case ESeries::E24: return e24;
    case ESeries::None: break;
    }
    return none;
}

SeriesNeighbours seriesNeighbours(double value, ESeries series)
{
    const std::vector<int>& decade = decadeTimesTen(series);
    if (decade.empty() || !(value > 0.0) || !std::isfinite(value))
        return {value, value};
    // The decade from the logarithm, give or take one for its rounding: values of decades d - 1
    // to d + 1, and the first of d + 2, surely bracket the value.
    const int d = static_cast<int>(std::floor(std::log10(value)));
    std::vector<double> values;
    for (int e = d - 1; e <= d + 1; ++e) {
        for (int m : decade)
            values.push_back(scaled(m, e - 1));
    }
    values.push_back(scaled(1, d + 2));
    for (double v : values) {
        if (std::abs(v - value) <= SameValue * value)
            return {v, v};
    }
    const auto above = std::upper_bound(values.begin(), values.end(), value);
    if (above == values.begin() || above == values.end())
        return {value, value}; // not reached: the list brackets every positive value
    return {*(above - 1), *above};
}

double nearestInSeries(double value, ESeries series)
{
    const SeriesNeighbours n = seriesNeighbours(value, series);
    return nearerBelow(value, n.below, n.above) ? n.below : n.above;
}

RoundingResult roundToSeries(const LeastSquaresProblem& problem, const std::vector<double>& optimum,
                             const RoundingOptions& options, const OptimiserControl& control)
{
    RoundingResult result;
    const std::size_t n = optimum.size();
    std::vector<double> residuals;
    result.nearest.resize(n);
    result.candidates.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const double x = optimum[j];
        const SeriesNeighbours nb = seriesNeighbours(x, options.series);
        std::vector<double> c = {nb.below};
        if (nb.above != nb.below)
            c.push_back(nb.above);
        if (j < problem.variables.size()) {
            std::vector<double> inside;
            for (double v : c) {
                if (withinBounds(v, problem.variables[j]))
                    inside.push_back(v);
            }
            if (!inside.empty())
                c = inside;
        }
        result.nearest[j] = c.size() == 1 || nearerBelow(x, c[0], c[1]) ? c[0] : c[1];
        result.candidates[j] = std::move(c);
    }
    if (control.cancelled()) {
        result.cancelled = true;
    }
    result.nearestCost = n == problem.variables.size() && problem.residuals
        ? evaluateCost(problem, result.nearest, residuals)
        : std::numeric_limits<double>::infinity();
    result.evaluations = 1;
    result.combinations = 1;
    result.values = result.nearest;
    result.cost = result.nearestCost;
    if (options.series == ESeries::None || result.cancelled || !problem.residuals || n != problem.variables.size())
        return result;

    std::vector<std::size_t> twoWay;
    for (std::size_t j = 0; j < n; ++j) {
        if (result.candidates[j].size() == 2)
            twoWay.push_back(j);
    }
    Rounding search(problem, options, control, result);
    if (twoWay.size() <= static_cast<std::size_t>(std::clamp(options.exhaustiveLimit, 0, MaxExhaustive))) {
        search.enumerate(result.nearest, twoWay, 0);
    } else {
        // Values with one candidate take it; the others start from the optimum.
        std::vector<double> start = optimum;
        for (std::size_t j = 0; j < n; ++j) {
            if (result.candidates[j].size() == 1)
                start[j] = result.candidates[j][0];
        }
        search.branch(std::move(start), twoWay, 0);
    }
    return result;
}

} // namespace qb
