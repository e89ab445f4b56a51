// The least-squares engine on problems with known answers, and the cost model of the targets.

#include "Optimiser.h"
#include "OptimiserCost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

using namespace qb;

namespace {

// Checks refine and search on small least-squares problems whose minima are known in closed form,
// then the pieces that turn target curves into residuals. A problem here is a list of bounded
// positive variables and a callback that fills a vector of residualCount entries and returns
// whether the point could be evaluated. refine works from one start, search may run several
// refinements, and both return the values, cost, stop reason and counts that the tests compare.
// The cost tests bypass the engine and hand TargetCost::residuals raw level arrays over the whole
// grid, reading back residuals packed by band point.
LeastSquaresProblem problemOf(std::vector<OptimiserVariable> variables, std::size_t residuals, ResidualFunction f)
{
    LeastSquaresProblem p;
    p.variables = std::move(variables);
    p.residualCount = residuals;
    p.residuals = std::move(f);
    return p;
}

// Divides by the wanted value, so an expected optimum of zero cannot be checked with it.
double relativeError(double value, double wanted) { return std::abs(value / wanted - 1.0); }

bool converged(OptimiserStop s)
{
    // Stationary is left out on purpose of this list: the bounds test accepts it separately, while
    // the recovery test, whose optima have zero cost, does not.
    return s == OptimiserStop::ZeroCost || s == OptimiserStop::CostConverged || s == OptimiserStop::StepConverged;
}

// The Rosenbrock valley in positive values: minimum 0 at (1, 1).
LeastSquaresProblem rosenbrock()
{
    // Both residuals vanish together at (1, 1) alone. The bounds span two decades either side of
    // 1, so the minimum is well inside them and no bound helps the fit.
    return problemOf({{0.01, 100.0}, {0.01, 100.0}}, 2, [](const std::vector<double>& x, std::vector<double>& r) {
        r[0] = 10.0 * (x[1] - x[0] * x[0]);
        r[1] = 1.0 - x[0];
        return true;
    });
}

// Two wells in u = ln x: cost (u - 1)^2 ((u + 2)^2 + 1/4), the global minimum 0 at u = 1 and a
// local one (cost about 2.19) at u = (-5 - sqrt 7) / 4.
LeastSquaresProblem twoWells()
{
    // In u the bounds run from -3 to 2, which takes in both wells and the hump between them at u =
    // (-5 + sqrt 7) / 4, about -0.59.
    return problemOf({{std::exp(-3.0), std::exp(2.0)}}, 2, [](const std::vector<double>& x, std::vector<double>& r) {
        const double u = std::log(x[0]);
        r[0] = (u - 1.0) * (u + 2.0);
        // This term is what lifts the left well above zero. At u = -2 the first residual is 0 but
        // this one is -1.5, a cost of 2.25; without it both wells would be global minima.
        r[1] = 0.5 * (u - 1.0);
        return true;
    });
}

} // namespace

TEST(Optimiser, RecoversKnownParameters)
{
    // y(t) = a exp(-t / b), sampled exactly: the fit must return a and b.
    const double a = 3.3, b = 0.47;
    std::vector<double> t, y;
    for (int i = 0; i < 20; ++i) {
        // The samples run from t = 0, where y is a itself, to t = 1.9, about four time constants,
        // so both parameters are well determined.
        t.push_back(0.1 * i);
        y.push_back(a * std::exp(-t.back() / b));
    }
    // The callback holds t and y by reference, so they must outlive every refinement of this
    // problem and must not change after it is built.
    const LeastSquaresProblem decay =
        problemOf({{1e-3, 1e3}, {1e-3, 1e3}}, t.size(), [&](const std::vector<double>& x, std::vector<double>& r) {
            for (std::size_t i = 0; i < t.size(); ++i)
                r[i] = x[0] * std::exp(-t[i] / x[1]) - y[i];
            return true;
        });
    struct Case {
        const char* what;
        // A reference, which for the Rosenbrock rows binds to a temporary. Brace initialisation of
        // an aggregate extends that temporary's life to that of the array; giving Case a
        // constructor would end the extension and leave the reference dangling.
        const LeastSquaresProblem& problem;
        std::vector<double> start;
        std::vector<double> optimum;
    } cases[] = {
        {"decay from (1, 1)", decay, {1.0, 1.0}, {a, b}},
        {"decay from (10, 0.1)", decay, {10.0, 0.1}, {a, b}},
        {"decay from (0.5, 2)", decay, {0.5, 2.0}, {a, b}},
        {"Rosenbrock from (0.2, 3)", rosenbrock(), {0.2, 3.0}, {1.0, 1.0}},
        {"Rosenbrock from (3, 0.05)", rosenbrock(), {3.0, 0.05}, {1.0, 1.0}},
        {"Rosenbrock from (0.05, 0.05)", rosenbrock(), {0.05, 0.05}, {1.0, 1.0}},
    };
    for (const Case& c : cases) {
        const OptimiserResult res = refine(c.problem, c.start);
        EXPECT_TRUE(converged(res.stop)) << c.what << ": stop " << static_cast<int>(res.stop);
        // The cost is a sum of squares, so this bound means that no residual exceeds 1e-9 in size.
        EXPECT_LT(res.cost, 1e-18) << c.what;
        ASSERT_EQ(res.values.size(), 2u) << c.what;
        for (std::size_t j = 0; j < 2; ++j)
            EXPECT_LT(relativeError(res.values[j], c.optimum[j]), 1e-8) << c.what << " value " << j;
        EXPECT_GT(res.iterations, 0) << c.what;
        // The 3 is two evaluations for the Jacobian, one for each variable, plus one for the trial
        // step. It must change if a case with another number of variables is added.
        EXPECT_GE(res.evaluations, 3 * res.iterations) << c.what << ": a Jacobian and a step per iteration";
    }
}

TEST(Optimiser, StaysWithinBounds)
{
    // Residuals in log units. Separable: each value goes to its target clipped into its bounds.
    // Coupled: ln x1 + ln x2 = ln 100 and ln x1 = ln x2 want (10, 10); with x2 <= 2 the best is
    // x2 = 2 and, in closed form, x1 = 10.
    struct Case {
        const char* what;
        std::vector<OptimiserVariable> bounds;
        std::vector<double> start;
        std::function<void(const std::vector<double>& u, std::vector<double>& r)> residuals;
        std::vector<double> optimum;
    } cases[] = {
        {"separable",
         {{1.0, 5.0}, {0.1, 1.0}, {1.0, 3.0}},
         {2.0, 0.5, 1.5},
         [](const std::vector<double>& u, std::vector<double>& r) {
             // The targets 10, 0.01 and 2 against bounds of 1 to 5, 0.1 to 1 and 1 to 3 give an
             // upper bound, a lower bound and an interior value: 5, 0.1 and 2.
             r[0] = u[0] - std::log(10.0);
             r[1] = u[1] - std::log(0.01);
             r[2] = u[2] - std::log(2.0);
         },
         {5.0, 0.1, 2.0}},
        {"coupled",
         {{0.5, 50.0}, {0.5, 2.0}, {1.0, 1.0}},
         {1.0, 1.0, 1.0},
         [](const std::vector<double>& u, std::vector<double>& r) {
             // With u[1] held at ln 2, the first two residuals want u[0] = ln 50 and u[0] = ln 2.
             // Their least-squares compromise is the mean, ln(100) / 2 = ln 10, hence x1 = 10.
             r[0] = u[0] + u[1] - std::log(100.0);
             r[1] = u[0] - u[1];
             // The value is pinned at 1, so this residual stays at -1 and the cost cannot fall
             // below 1. The engine has to stop by convergence, not by reaching zero.
             r[2] = u[2] - 1.0; // a fixed value: equal bounds
         },
         {10.0, 2.0, 1.0}},
    };
    for (const Case& c : cases) {
        int outside = 0;
        const LeastSquaresProblem p = problemOf(c.bounds, 3, [&](const std::vector<double>& x, std::vector<double>& r) {
            std::vector<double> u(x.size());
            for (std::size_t j = 0; j < x.size(); ++j) {
                // Each comparison adds 0 or 1. There is no tolerance, so even a last-bit overshoot
                // from exp(ln(bound)) or a difference step across a bound is counted.
                outside += x[j] < c.bounds[j].minimum || x[j] > c.bounds[j].maximum;
                u[j] = std::log(x[j]);
            }
            c.residuals(u, r);
            return true;
        });
        const OptimiserResult res = refine(p, c.start);
        EXPECT_EQ(outside, 0) << c.what << ": every evaluation within the bounds, the Jacobian's too";
        EXPECT_TRUE(converged(res.stop) || res.stop == OptimiserStop::Stationary) << c.what;
        for (std::size_t j = 0; j < c.optimum.size(); ++j)
            EXPECT_LT(relativeError(res.values[j], c.optimum[j]), 1e-7) << c.what << " value " << j;
    }
    // Values on a bound are the bound itself, not a logarithm's round trip.
    const LeastSquaresProblem p = problemOf({{1.0, 4.7}}, 1, [](const std::vector<double>& x, std::vector<double>& r) {
        // The cost falls all the way to x = 10, which pushes the value onto its upper bound of
        // 4.7. The checks below use exact equality, since a rounding error is just what they look
        // for.
        r[0] = x[0] - 10.0;
        return true;
    });
    EXPECT_EQ(refine(p, {2.0}).values[0], 4.7);
    EXPECT_EQ(refine(p, {100.0}).values[0], 4.7) << "a start beyond the bounds is clipped";
}

TEST(Optimiser, UnevaluablePoints)
{
    // Beyond x = 3 the network cannot be solved: a wall on the way to x = 5.
    const LeastSquaresProblem walled =
        problemOf({{0.1, 10.0}}, 1, [](const std::vector<double>& x, std::vector<double>& r) {
            r[0] = x[0] - 5.0;
            // The residual is filled in as usual; the return value alone marks the point as
            // unusable. The cost falls towards x = 5, so the best point that can be evaluated is
            // the wall itself, at a cost of 4.
            return x[0] <= 3.0;
        });
    OptimiserResult res = refine(walled, {1.0});
    EXPECT_TRUE(std::isfinite(res.cost));
    EXPECT_LE(res.values[0], 3.0);
    EXPECT_GT(res.values[0], 2.9) << "it goes up to the wall";

    // This start is within the bounds but behind the wall. With no evaluable point to fall back
    // on, the result carries the start unchanged and an infinite cost.
    res = refine(walled, {4.0});
    EXPECT_EQ(res.stop, OptimiserStop::NotEvaluable);
    EXPECT_TRUE(std::isinf(res.cost));
    EXPECT_EQ(res.values, std::vector<double>{4.0});

    const LeastSquaresProblem nan = problemOf({{0.1, 10.0}}, 1, [](const std::vector<double>&, std::vector<double>& r) {
        r[0] = std::numeric_limits<double>::quiet_NaN();
        // Returning true leaves it to the engine to notice the value, unlike the wall above, which
        // reports its own failure.
        return true;
    });
    EXPECT_EQ(refine(nan, {1.0}).stop, OptimiserStop::NotEvaluable) << "a residual that is not finite";

    LeastSquaresProblem malformed = rosenbrock();
    // Zero has no finite logarithm, so a variable handled on a log scale needs a strictly positive
    // lower bound.
    malformed.variables[0].minimum = 0.0;
    EXPECT_EQ(refine(malformed, {1.0, 1.0}).stop, OptimiserStop::NotEvaluable) << "a bound at zero";
    EXPECT_EQ(refine(rosenbrock(), {1.0}).stop, OptimiserStop::NotEvaluable) << "one start value for two variables";
}

TEST(Optimiser, CancelKeepsTheBest)
{
    const LeastSquaresProblem base = rosenbrock();
    std::atomic<bool> cancel{false};
    long evaluations = 0;
    // Stays at -1 if the third iteration is never reported, which then fails the comparison of
    // counts below.
    long evaluationsAtCancel = -1;
    LeastSquaresProblem p = base;
    // The wrapper counts calls and forwards to base, not to p: p.residuals is now this very lambda
    // and calling it would recurse without end.
    p.residuals = [&](const std::vector<double>& x, std::vector<double>& r) {
        ++evaluations;
        return base.residuals(x, r);
    };
    double reportedBest = 0.0;
    std::vector<double> reportedValues;
    std::vector<double> costs;
    OptimiserControl control;
    control.cancel = &cancel;
    control.progress = [&](const OptimiserProgress& progress) {
        costs.push_back(progress.cost);
        reportedBest = progress.bestCost;
        // Copies the values that best points to, so the final result is compared with what was
        // reported at that moment.
        reportedValues = *progress.best;
        // The flag is raised from within the callback, so the count taken here is exact: one more
        // residual call before refine returns would make the counts differ.
        if (progress.iteration == 3) {
            cancel = true;
            evaluationsAtCancel = evaluations;
        }
    };
    const OptimiserResult res = refine(p, {0.2, 3.0}, {}, control);
    EXPECT_EQ(res.stop, OptimiserStop::Cancelled);
    EXPECT_EQ(res.iterations, 3);
    EXPECT_EQ(evaluations, evaluationsAtCancel) << "no evaluation after the cancel";
    EXPECT_EQ(res.evaluations, evaluations);
    EXPECT_EQ(res.cost, reportedBest);
    EXPECT_EQ(res.values, reportedValues);
    // Reading the costs backwards and asking for ascending order tests that they do not increase
    // forwards; equal neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(costs.rbegin(), costs.rend())) << "the cost never rises";
    EXPECT_LT(res.cost, costs.front());

    // A search cancelled in its third refinement returns the best of all so far.
    cancel = false;
    // The callback is replaced as well as the flag cleared. The former one would cancel at
    // iteration 3, before the third refinement, whose start index is 2, could begin.
    control.progress = [&](const OptimiserProgress& progress) {
        reportedBest = progress.bestCost;
        reportedValues = *progress.best;
        if (progress.start == 2)
            cancel = true;
    };
    const OptimiserResult found = search(twoWells(), {std::exp(-2.5)}, {}, control);
    EXPECT_EQ(found.stop, OptimiserStop::Cancelled);
    EXPECT_EQ(found.cost, reportedBest);
    EXPECT_EQ(found.values, reportedValues);
}

TEST(Optimiser, SearchLeavesALocalMinimum)
{
    const LeastSquaresProblem p = twoWells();
    const std::vector<double> start = {std::exp(-2.5)};
    // The start, u = -2.5, is left of the hump, and each downhill path from there ends in the
    // local well.
    const OptimiserResult local = refine(p, start);
    EXPECT_NEAR(std::log(local.values[0]), (-5.0 - std::sqrt(7.0)) / 4.0, 1e-6) << "refinement stays in its well";
    EXPECT_GT(local.cost, 2.0);

    for (std::uint64_t seed : {1u, 2u, 42u}) {
        SearchOptions options;
        options.seed = seed;
        const OptimiserResult a = search(p, start, options);
        EXPECT_NEAR(std::log(a.values[0]), 1.0, 1e-8) << "seed " << seed;
        EXPECT_LT(a.cost, 1e-20) << "seed " << seed;
        // The second run repeats the first with identical options. Values, cost and counts are
        // compared exactly, so any state carried between searches or any unseeded randomness would
        // show up.
        const OptimiserResult b = search(p, start, options);
        EXPECT_EQ(a.values, b.values) << "the same seed, the same result: seed " << seed;
        EXPECT_EQ(a.cost, b.cost);
        EXPECT_EQ(a.evaluations, b.evaluations);
        EXPECT_EQ(a.iterations, b.iterations);
    }

    // A refinement that is good enough ends the search.
    SearchOptions options;
    options.enoughCost = 1e-20;
    // u = 0.5 is right of the hump, so the first refinement reaches the global minimum. Equal
    // evaluation counts then show that search spent nothing on samples or further starts.
    const std::vector<double> near = {std::exp(0.5)};
    EXPECT_EQ(search(p, near, options).evaluations, refine(p, near).evaluations);
}

TEST(Optimiser, UniformSourceIsTheStandardGenerator)
{
    // The standard fixes the 10000th output of a default-seeded 64-bit Mersenne twister.
    UniformSource source(5489u);
    double x = 0.0;
    for (int i = 0; i < 10000; ++i) {
        x = source.next();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
    // The shift keeps the top 53 bits, which a double holds exactly, and the scaling by 2^-53 is
    // exact too. So equality can be tested, and the largest possible output is still below 1.
    EXPECT_EQ(x, static_cast<double>(9981545732273789042ull >> 11) * 0x1.0p-53);
}

TEST(OptimiserCost, LevelResidualsWithDeadBand)
{
    const std::vector<double> grid = {100.0, 200.0, 400.0, 800.0, 1600.0};
    struct Case {
        double error;
        double band;
        double weight;
        // The error beyond the band, with its sign, times the square root of the weight: error 3
        // with band 1 and weight 4 gives (3 - 1) * 2 = 4, and an error equal to the band gives 0.
        double residual;
    } cases[] = {
        {3.0, 1.0, 4.0, 4.0}, {-0.5, 1.0, 4.0, 0.0},  {-2.0, 1.0, 4.0, -2.0},
        {1.0, 1.0, 1.0, 0.0}, {-1.5, 0.0, 9.0, -4.5}, {0.25, 0.0, 1.0, 0.25},
    };
    for (const Case& c : cases) {
        LevelTarget t;
        t.fmin = 200.0; // band edges belong to the band
        t.fmax = 1000.0;
        t.weight = c.weight;
        t.deadBand = c.band;
        t.levels = {0.0, 80.0, std::nan(""), 70.0, 0.0}; // no target at 400 Hz
        const TargetCost cost(grid, {t});
        ASSERT_EQ(cost.residualCount(), 2u);
        // Of the grid, 200, 400 and 800 Hz lie in the band, and 400 Hz drops out for its missing
        // target. Residuals are packed in the order of these indices, so r[1] belongs to grid
        // point 3.
        EXPECT_EQ(cost.points(0), (std::vector<std::size_t>{1, 3}));
        // The 5.0 and 99.0 entries are at points that must not count; they would give plainly
        // wrong residuals if the indices slipped.
        const std::vector<double> level = {5.0, 80.0 + c.error, 99.0, 70.0 + c.error, 5.0};
        std::vector<double> r(2);
        // One level pointer for each target. The impedance may be null here because this cost was
        // built without a floor.
        cost.residuals({level.data()}, nullptr, r.data());
        for (double x : r)
            EXPECT_DOUBLE_EQ(x, c.residual) << "error " << c.error << " band " << c.band << " weight " << c.weight;
    }
}

TEST(OptimiserCost, SlopeLevelFloats)
{
    std::vector<double> grid;
    for (int i = 0; i < 11; ++i)
        grid.push_back(100.0 * std::pow(2.0, 0.5 * i)); // half octaves, 100 Hz to 3.2 kHz
    LevelTarget t;
    t.shape = LevelTarget::Shape::Slope;
    // In dB per octave, as the log2 in the line built below shows. No levels are given: this shape
    // fixes the tilt and leaves the height free.
    t.slope = -1.5;
    t.fmin = 150.0;
    t.fmax = 2000.0;
    const TargetCost cost(grid, {t});
    const std::vector<std::size_t>& points = cost.points(0);
    // Grid point i is at 100 * 2^(i / 2) Hz, so the band from 150 to 2000 Hz holds i = 2 (200 Hz)
    // to i = 8 (1600 Hz), seven points.
    ASSERT_EQ(points, (std::vector<std::size_t>{2, 3, 4, 5, 6, 7, 8}));
    const std::size_t n = points.size();

    // A line of the slope at any level costs nothing.
    std::vector<double> level(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i)
        level[i] = 87.0 - 1.5 * std::log2(grid[i] / 100.0);
    std::vector<double> r(n);
    cost.residuals({level.data()}, nullptr, r.data());
    for (double x : r)
        EXPECT_NEAR(x, 0.0, 1e-12);
    // The result is indexed by band point, whereas level is indexed by grid point, hence the
    // detour through points when they are compared.
    const std::vector<double> wanted = cost.wanted(0, level.data());
    for (std::size_t p = 0; p < n; ++p)
        EXPECT_NEAR(wanted[p], level[points[p]], 1e-12);

    // A bump of 4 dB at one point: the level rises by the mean error, 4 / n.
    level[points[3]] += 4.0;
    cost.residuals({level.data()}, nullptr, r.data());
    // With seven points the bumped one keeps 4 - 4/7, about 3.43, and the others go to -0.57, so
    // the residuals sum to zero.
    for (std::size_t p = 0; p < n; ++p)
        EXPECT_NEAR(r[p], (p == 3 ? 4.0 : 0.0) - 4.0 / n, 1e-12) << p;
}

TEST(OptimiserCost, FloatingOffset)
{
    // The offset minimises the squared excess beyond the band. In the fourth case, at 3, the three
    // zeros each exceed the band by 2 and the 10 exceeds it by 6, so the pulls balance. An empty
    // set gives 0.
    struct Case {
        std::vector<double> errors;
        double band;
        double offset;
    } cases[] = {
        {{1.0, 2.0, 3.0}, 0.0, 2.0}, // no band: the mean
        {{1.0, 2.0, 3.0}, 5.0, 2.0}, // all fit: the mean fits too
        {{0.0, 0.0, 0.0, 1.8}, 1.0, 0.8}, // all fit for offsets in [0.8, 1]: the one nearest the mean 0.45
        {{0.0, 0.0, 0.0, 10.0}, 1.0, 3.0}, // -3 (c - 1) + (9 - c) = 0
        {{-4.0, 4.0}, 1.0, 0.0},           {{}, 1.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(floatingOffset(c.errors, c.band), c.offset, 1e-12) << c.errors.size() << " errors, band " << c.band;

    // Against a fine scan of the cost it minimises.
    UniformSource source(7);
    for (double band : {0.3, 2.0}) {
        for (int set = 0; set < 5; ++set) {
            std::vector<double> e(40);
            // Errors are spread over -5 to 5, and about one in ten is raised by 6, so the mean and
            // the best offset differ.
            for (double& x : e)
                x = 10.0 * source.next() - 5.0 + (source.next() > 0.9 ? 6.0 : 0.0); // a few outliers
            auto cost = [&](double c) {
                double s = 0.0;
                for (double x : e) {
                    // Errors within the band cost nothing, so the sum can be flat around its
                    // minimum. The test therefore compares costs, not offsets.
                    const double d = std::max(0.0, std::abs(x - c) - band);
                    s += d * d;
                }
                return s;
            };
            const double best = cost(floatingOffset(e, band));
            // The scan covers offsets from -8 to 8 in steps of 0.0008; the small allowance is for
            // rounding in the two sums.
            for (int k = 0; k <= 20000; ++k)
                ASSERT_LE(best, cost(-8.0 + 16.0 * k / 20000.0) + 1e-12) << "band " << band << " set " << set;
        }
    }
}

TEST(OptimiserCost, ImpedanceFloor)
{
    const std::vector<double> grid = {100.0, 1000.0, 10000.0, 20000.0};
    LevelTarget t;
    t.fmin = 500.0;
    t.fmax = 5000.0;
    t.levels = {0.0, 3.0, 0.0, 0.0};
    // A floor of 4 ohm with weight 9, so shortfalls are scaled by 3. It applies over the whole
    // grid, not just the target's band, which gives 1 + 4 residuals.
    const TargetCost cost(grid, {t}, ImpedanceFloor{4.0, 9.0});
    ASSERT_EQ(cost.residualCount(), 1u + grid.size()) << "one per band point, then one per grid point";
    const std::vector<double> level = {0.0, 1.0, 0.0, 0.0};
    // Above the floor, on it, at half of it, and a short. The last would give an infinite
    // shortfall in dB unless it is limited, and the engine rejects residuals that are not finite.
    const std::vector<double> z = {8.0, 4.0, 2.0, 0.0};
    std::vector<double> r(cost.residualCount());
    cost.residuals({level.data()}, z.data(), r.data());
    EXPECT_DOUBLE_EQ(r[0], -2.0);
    EXPECT_EQ(r[1], 0.0);
    EXPECT_EQ(r[2], 0.0) << "on the floor";
    EXPECT_DOUBLE_EQ(r[3], 3.0 * 20.0 * std::log10(2.0)) << "half the floor: 6 dB short, times sqrt(weight)";
    EXPECT_TRUE(std::isfinite(r[4]) && r[4] > 1000.0) << "a short is very bad, but finite";

    const std::vector<double> unknown = {8.0, std::nan(""), 8.0, 8.0};
    cost.residuals({level.data()}, unknown.data(), r.data());
    // Grid point 1 is at r[2], behind the single level residual. The NaN has to come through:
    // comparisons with NaN are false, so a plain test for being below the floor would pass it as
    // no shortfall.
    EXPECT_TRUE(std::isnan(r[2])) << "an impedance that is not a number makes the point unevaluable";

    EXPECT_EQ(TargetCost(grid, {t}, ImpedanceFloor{0.0, 1.0}).residualCount(), 1u) << "no floor";
}
