#pragma once

// The optimiser's cost as residuals: what each target asks of a curve's level, on the grid points
// of its band, and the floor under the input impedance. It reads levels in dB on the frequency
// grid and knows nothing of where they come from.
//
// The cost is the weighted sum over targets of the squared level errors in dB on the grid points
// of each target's band (so a wider band, or a denser grid, counts more), plus the floor's
// penalty. Each point gives one residual:
//   e = level - wanted level (dB)
//   residual = sign(e) * max(0, |e| - dead band) * sqrt(weight)
// so errors inside the dead band cost nothing and the cost is smooth where an error leaves it.

#include <cstddef>
#include <vector>

namespace qb {

struct LevelTarget {
    enum class Shape {
        Levels, // follow given levels (a response file read onto the grid)
        Slope, // a straight line on a log-frequency axis whose level floats
    };
    Shape shape = Shape::Levels;
    double fmin = 0.0; // Hz; the band takes the grid points within [fmin, fmax]
    double fmax = 0.0;
    double weight = 1.0;
    double deadBand = 0.0; // dB
    // Levels: the wanted level in dB at every grid point; a NaN where there is none (beyond the
    // file's range), which leaves that point out of the band.
    std::vector<double> levels;
    // Slope: dB per octave.
    double slope = 0.0;
};

// The input impedance should not fall below `ohm`: at each grid point where |Z| is lower, a
// residual of sqrt(weight) * 20 log10(ohm / |Z|), the shortfall in dB, like a level error.
struct ImpedanceFloor {
    double ohm = 0.0; // 0: no floor
    double weight = 1.0;

    bool active() const { return ohm > 0.0 && weight > 0.0; }
};

class TargetCost {
public:
    TargetCost() = default;
    // `grid`: the frequencies (Hz) of the grid on which levels will be given.
    TargetCost(std::vector<double> grid, std::vector<LevelTarget> targets, ImpedanceFloor floor = {});

    std::size_t targetCount() const { return m_targets.size(); }
    const LevelTarget& target(std::size_t t) const { return m_targets[t]; }
    // The grid indices in target t's band, ascending.
    const std::vector<std::size_t>& points(std::size_t t) const { return m_points[t]; }
    const ImpedanceFloor& floor() const { return m_floor; }
    // One residual per band point of every target, in target order, then one per grid point for
    // the floor when it is active.
    std::size_t residualCount() const { return m_residualCount; }

    // levels[t], one per target: the level in dB of target t's curve at every grid point;
    // impedance: |Z| in ohm at every grid point (read only with an active floor). Writes
    // residualCount() residuals. A level that is not finite, or an impedance that is NaN, gives
    // residuals that are not finite, which the engine counts as a point it cannot evaluate.
    void residuals(const std::vector<const double*>& levels, const double* impedance, double* out) const;

    // The wanted level of target t at a band point, for a curve at these levels (a slope's level
    // floats with the curve).
    std::vector<double> wanted(std::size_t t, const double* levels) const;

private:
    std::vector<double> m_grid;
    std::vector<LevelTarget> m_targets;
    std::vector<std::vector<std::size_t>> m_points;
    // Per band point, the wanted level: the given one, or a slope's line before its offset.
    std::vector<std::vector<double>> m_wanted;
    ImpedanceFloor m_floor;
    std::size_t m_residualCount = 0;
};

// The level c that fits errors e best under a dead band: it minimises
// sum over i of max(0, |e_i - c| - band)^2. Where errors fit within the band together, any c in an
// interval does; then the one nearest to their mean, so that the offset moves smoothly with them.
// Without a band it is the mean.
double floatingOffset(const std::vector<double>& errors, double band);

} // namespace qb
