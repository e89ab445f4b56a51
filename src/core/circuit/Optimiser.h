#pragma once

// A bounded least-squares engine for part values: it knows nothing of circuits. The caller
// hands it the bounds of each value and a function that turns values into residuals (level
// errors in dB, for instance); it minimises the cost, the sum of the squared residuals.
//
// Values are positive (ohm, uF, mH) and spread over decades, so the engine works on their
// logarithms: a step is a ratio, bounds are a box in log space, and the forward-difference step
// of the Jacobian is a relative change of the value.
//
// Refinement is a Levenberg-Marquardt method with Marquardt's scaling (the damping is relative
// to the diagonal of J^T J, so it does not depend on the units of the residuals). Bounds are kept
// by projection: a value resting on a bound while the gradient pushes it outwards is frozen for
// that iteration, the step is solved for the others, and the trial point is clipped into the
// box; the step is accepted only when the cost really falls, so the cost never rises.
//
// Search draws random points in the box (a fixed generator with an explicit seed, mapped to
// [0, 1) by this code, so that a seed gives the same points on every platform), refines the
// current values and the most promising points, and keeps the best.
//
// The engine calls the residual function from the calling thread only, one call at a time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace qb {

// A value varied between two positive bounds (minimum <= maximum). Equal bounds hold it fixed.
// For an inductor the value is its inductance: its DC resistance is not varied.
struct OptimiserVariable {
    double minimum = 0.0;
    double maximum = 0.0;
};

// Fills `residuals` (already sized to the problem's residual count) for the values given, one per
// variable. Returns false when the values cannot be evaluated (an inactive network, say): such a
// point counts as infinitely bad, as does one with a residual that is not finite.
using ResidualFunction = std::function<bool(const std::vector<double>& values, std::vector<double>& residuals)>;

struct LeastSquaresProblem {
    std::vector<OptimiserVariable> variables;
    std::size_t residualCount = 0;
    ResidualFunction residuals;
};

// What the engine reports while it works, from the calling thread.
struct OptimiserProgress {
    int start = 0; // search: the refinement under way (0 = from the given values)
    int iteration = 0; // accepted steps of the refinement under way (combinations tried, when rounding)
    long evaluations = 0; // cost evaluations so far, in the whole run
    double cost = 0.0; // the cost of the refinement under way
    double bestCost = 0.0; // the lowest cost found so far in the run
    const std::vector<double>* best = nullptr; // its values; valid during the call only
};

// How a run is watched and stopped. A cancelled run returns the best values found so far.
struct OptimiserControl {
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(const OptimiserProgress&)> progress;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

enum class OptimiserStop {
    ZeroCost, // every residual is zero
    CostConverged, // an accepted step lowered the cost by less than the relative tolerance
    StepConverged, // the step became smaller than the step tolerance
    Stationary, // no step lowers the cost any more (the damping ran away), or no free variable
    IterationLimit,
    Cancelled,
    NotEvaluable, // the starting values cannot be evaluated
};

struct RefineOptions {
    int maxIterations = 100; // accepted steps
    double costTolerance = 1e-12; // relative fall of the cost that ends the refinement
    double stepTolerance = 1e-10; // largest change of a log value that ends it
    // Forward-difference step in log units: the relative change of a value. About the square
    // root of the relative precision of the residuals; against the bounds it steps backwards.
    double differenceStep = 1e-7;
    double initialDamping = 1e-3; // relative to the diagonal of J^T J
};

struct OptimiserResult {
    std::vector<double> values; // the best found, within the bounds
    double cost = std::numeric_limits<double>::infinity();
    int iterations = 0; // accepted steps (summed over all refinements of a search)
    long evaluations = 0;
    OptimiserStop stop = OptimiserStop::NotEvaluable;
};

// The cost (sum of squared residuals) at the given values; infinity where they cannot be
// evaluated. `residuals` is resized and filled.
double evaluateCost(const LeastSquaresProblem& problem, const std::vector<double>& values,
                    std::vector<double>& residuals);

// Levenberg-Marquardt refinement from `start` (clipped into the bounds first). A malformed problem
// (a bound not above zero, a minimum above its maximum, a start of another size, no residual
// function or none to compute) gives NotEvaluable and no values.
OptimiserResult refine(const LeastSquaresProblem& problem, const std::vector<double>& start,
                       const RefineOptions& options = {}, const OptimiserControl& control = {});

struct SearchOptions {
    std::uint64_t seed = 1;
    int samples = 256; // random points whose cost is evaluated
    int starts = 12; // the lowest of them that are refined, after the given values
    double enoughCost = 0.0; // a refinement that reaches this cost ends the search
    RefineOptions refine;
};

// Global search: refines from `start`, then from the `starts` best of `samples` random points
// (uniform in log space within the bounds), and returns the best refinement; it stops early once
// a refinement reaches `enoughCost`. The same seed gives the same result for the same problem.
OptimiserResult search(const LeastSquaresProblem& problem, const std::vector<double>& start,
                       const SearchOptions& options = {}, const OptimiserControl& control = {});

// The generator of the search: the 64-bit Mersenne twister (its output is fixed by the standard)
// mapped to [0, 1) by its top 53 bits, as the standard distributions differ between libraries.
class UniformSource {
public:
    explicit UniformSource(std::uint64_t seed)
        : m_engine(seed)
    { }
    double next() { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 m_engine;
};

} // namespace qb
