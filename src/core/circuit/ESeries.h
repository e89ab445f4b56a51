#pragma once

// Preferred values (IEC 60063) and the rounding of optimised part values to them.
//
// Rounding sends each value to one of its two neighbours in the series (the values just below and
// just above it, across decades) and looks for the combination with the lowest cost:
// - The incumbent is plain nearest rounding (nearest by ratio), so the result is never worse.
// - Up to `exhaustiveLimit` values with two candidates, every combination is evaluated: 2^k cost
//   evaluations and no refinement, which for ten parts costs about as much as one refinement
//   of all ten. The result is the best combination.
// - Beyond that, a depth-first branch and bound: values are snapped one at a time and after each
//   snap the values not yet snapped are re-optimised (continuously, each between its two
//   neighbours). That re-optimised cost bounds every combination below the node, and the
//   branches whose bound is not below the best combination found are dropped. The branch nearer
//   to the re-optimised value goes first, so the first leaf is the sequential
//   snap-and-re-optimise rounding. Once few enough values remain, their combinations are
//   evaluated outright. The bound holds wherever the refinement finds the minimum between the
//   neighbours (always for a cost that is convex in the log values); elsewhere the search may
//   miss the best combination, but never returns worse than nearest rounding.
// A neighbour beyond the variable's bounds is left out, unless both are (no series value within
// the bounds): then both stay candidates.
//
// Only values change: an inductor keeps the DC resistance the user gave, whatever its rounded
// inductance (the caller applies the values).

#include "Optimiser.h"

#include <vector>

namespace qb {

enum class ESeries { None, E6, E12, E24 };

// The values of one decade, 1.0 ... (E6: 1.0 1.5 2.2 3.3 4.7 6.8); empty for None.
const std::vector<double>& seriesDecade(ESeries series);

// The series values just below and just above a positive value (equal when the value is one of
// them, within a relative 1e-9). Values are the nearest doubles to the decimal ones (4.7e-3 as
// 0.0047 reads). For None, the value itself twice.
struct SeriesNeighbours {
    double below = 0.0;
    double above = 0.0;
};
SeriesNeighbours seriesNeighbours(double value, ESeries series);

// The series value nearest to a value by ratio (the geometric middle decides; a tie goes up).
double nearestInSeries(double value, ESeries series);

struct RoundingOptions {
    ESeries series = ESeries::E12;
    int exhaustiveLimit = 10; // values with two candidates evaluated in every combination (at most 30)
    RefineOptions refine; // for the re-optimisations of the branch and bound
};

struct RoundingResult {
    std::vector<double> values; // every value in the series (the optimum itself for None)
    double cost = 0.0;
    std::vector<double> nearest; // plain nearest rounding, and its cost
    double nearestCost = 0.0;
    // Per value, the candidates that were searched (one or two, ascending).
    std::vector<std::vector<double>> candidates;
    long evaluations = 0;
    long combinations = 0; // complete combinations whose cost was evaluated
    bool cancelled = false; // the search stopped early: values is the best found
};

// Rounds `optimum` (one value per variable, normally a refinement's result) to the series.
// Progress reports the combinations tried as the iteration.
RoundingResult roundToSeries(const LeastSquaresProblem& problem, const std::vector<double>& optimum,
                             const RoundingOptions& options = {}, const OptimiserControl& control = {});

} // namespace qb
