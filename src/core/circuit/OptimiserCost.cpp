/*
 * Turns curve levels and impedances into weighted residuals for a least-squares fit. The
 * constructor settles once which grid points each target uses and what level it wants there, in
 * two lists that run in parallel. Each evaluation then only subtracts, takes out the floating
 * offset of a slope and cuts off the dead band. Both the residuals and the wanted curve get that
 * offset from the same function, so they agree for the same levels.
 */
#include "OptimiserCost.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace qb {

namespace {

// The error beyond the dead band, with its sign.
double beyond(double e, double band)
{
    // With a band of 0.5, an error of -2 gives -1.5 and one of 0.3 gives 0.
    const double a = std::abs(e) - band;
    return a > 0.0 ? std::copysign(a, e) : 0.0;
}

} // namespace

double floatingOffset(const std::vector<double>& errors, double band)
{
    const std::size_t n = errors.size();
    if (n == 0)
        return 0.0;
    const double mean = std::accumulate(errors.begin(), errors.end(), 0.0) / static_cast<double>(n);
    if (!(band > 0.0))
        return mean;
    const auto [lo, hi] = std::minmax_element(errors.begin(), errors.end());
    // Any offset from hi - band to lo + band leaves no error outside the band, and this test keeps
    // that interval from being empty, as std::clamp needs. Errors 0, 0, 0, 4 with band 2.5 have
    // mean 1 and interval 1.5 to 2.5, so the result is 1.5.
    if (*hi - *lo <= 2.0 * band)
        return std::clamp(mean, *hi - band, *lo + band);

    // Otherwise some error lies outside the band whatever the offset, so the cost is strictly
    // convex and its minimum is the one root of g(c) = sum of beyond(e_i - c): g falls, and is
    // linear between the breakpoints e_i -+ band.
    auto g = [&](double c) {
        double s = 0.0;
        for (double e : errors)
            s += beyond(e - c, band);
        return s;
    };
    std::vector<double> breaks;
    breaks.reserve(2 * n);
    for (double e : errors) {
        breaks.push_back(e - band);
        breaks.push_back(e + band);
    }
    std::sort(breaks.begin(), breaks.end());
    // At the lowest breakpoint no error lies below the offset, and at the highest none lies above
    // it, so the root is between them.
    std::size_t a = 0, b = breaks.size() - 1; // g(breaks[a]) >= 0 >= g(breaks[b])
    while (b - a > 1) {
        const std::size_t mid = a + (b - a) / 2;
        if (g(breaks[mid]) >= 0.0)
            a = mid;
        else
            b = mid;
    }
    const double ga = g(breaks[a]);
    const double gb = g(breaks[b]);
    // Keeps a zero difference out of the division below.
    if (!(ga > gb))
        return breaks[a];
    // Exact, as no breakpoint lies between the two. Errors 0, 0, 6 with band 1 end at breakpoints
    // 1 and 5, where g is 4 and -8, so the offset is 1 + 4 * 4 / 12 = 2.33.
    return breaks[a] + ga * (breaks[b] - breaks[a]) / (ga - gb);
}

TargetCost::TargetCost(std::vector<double> grid, std::vector<LevelTarget> targets, ImpedanceFloor floor)
    : m_grid(std::move(grid))
    , m_targets(std::move(targets))
    , m_floor(floor)
{
    for (const LevelTarget& t : m_targets) {
        std::vector<std::size_t> points;
        std::vector<double> wanted;
        for (std::size_t i = 0; i < m_grid.size(); ++i) {
            const double f = m_grid[i];
            if (f < t.fmin || f > t.fmax)
                continue;
            if (t.shape == LevelTarget::Shape::Levels) {
                // A list shorter than the grid is allowed: the points past its end are left out.
                if (i >= t.levels.size() || !std::isfinite(t.levels[i]))
                    continue;
                wanted.push_back(t.levels[i]);
            } else {
                // Zero at fmin, which must be above 0: a slope of -3 from 100 Hz wants -6 at 400
                // Hz.
                wanted.push_back(t.slope * std::log2(f / t.fmin));
            }
            points.push_back(i);
        }
        m_residualCount += points.size();
        // Added even when the band holds no grid point, so that index t fits every per-target
        // list.
        m_points.push_back(std::move(points));
        m_wanted.push_back(std::move(wanted));
    }
    if (m_floor.active())
        m_residualCount += m_grid.size();
}

void TargetCost::residuals(const std::vector<const double*>& levels, const double* impedance, double* out) const
{
    std::vector<double> errors;
    for (std::size_t t = 0; t < m_targets.size(); ++t) {
        const LevelTarget& target = m_targets[t];
        const std::vector<std::size_t>& points = m_points[t];
        const std::vector<double>& wanted = m_wanted[t];
        const double* level = levels[t];
        // The root, because residuals are squared later: weight 4 doubles the residual and counts
        // four times.
        const double scale = std::sqrt(target.weight);
        errors.resize(points.size());
        for (std::size_t p = 0; p < points.size(); ++p)
            errors[p] = level[points[p]] - wanted[p];
        const double offset = target.shape == LevelTarget::Shape::Slope ? floatingOffset(errors, target.deadBand) : 0.0;
        for (std::size_t p = 0; p < points.size(); ++p)
            *out++ = scale * beyond(errors[p] - offset, target.deadBand);
    }
    if (m_floor.active()) {
        const double scale = std::sqrt(m_floor.weight);
        for (std::size_t i = 0; i < m_grid.size(); ++i) {
            // A floor of 4 ohm and |Z| of 2 give 6.02 dB before the weight. The 1e-300 keeps a
            // zero impedance finite, and z comes first in std::max because a NaN there is passed
            // on.
            const double z = impedance[i];
            // Not "z < ohm", so that a NaN impedance makes the residual NaN.
            *out++ = z >= m_floor.ohm ? 0.0 : scale * 20.0 * std::log10(m_floor.ohm / std::max(z, 1e-300));
        }
    }
}

std::vector<double> TargetCost::wanted(std::size_t t, const double* levels) const
{
    // One entry per band point, not per grid point; `levels` is read only for a slope.
    std::vector<double> w = m_wanted[t];
    if (m_targets[t].shape == LevelTarget::Shape::Slope) {
        const std::vector<std::size_t>& points = m_points[t];
        std::vector<double> errors(points.size());
        for (std::size_t p = 0; p < points.size(); ++p)
            errors[p] = levels[points[p]] - w[p];
        const double offset = floatingOffset(errors, m_targets[t].deadBand);
        for (double& x : w)
            x += offset;
    }
    return w;
}

} // namespace qb
