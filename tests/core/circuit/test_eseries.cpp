// Preferred values and the rounding of optimised values to them.

#include "ESeries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

using namespace qb;

namespace {

// A cost in the log values: r = A (ln x - ln x0) with a random A (convex, minimum 0 at x0),
// plus, with a wiggle, sin(7 (ln x_j - ln x0_j)) terms that make it non-convex.
struct Synthetic {
    LeastSquaresProblem problem;
    std::vector<double> optimum;
};

// Draws from the source go first to the k optimum values, then to the matrix. The wiggle takes
// none, so for a given k and seed it changes neither x0 nor A.
Synthetic synthetic(int k, std::uint64_t seed, double wiggle)
{
    UniformSource source(seed);
    Synthetic s;
    std::vector<double> logOptimum;
    for (int j = 0; j < k; ++j) {
        // Uniform in the logarithm, so each decade is equally likely: a draw of 0.5 gives 0.1 *
        // sqrt(1e5), about 31.6.
        const double x = std::exp(std::log(0.1) + std::log(1e5) * source.next()); // 0.1 ... 10000
        s.optimum.push_back(x);
        logOptimum.push_back(std::log(x));
        // A factor of 4 either way is wider than the largest step in E6 (1.5), so both neighbours
        // of every optimum lie within the bounds.
        s.problem.variables.push_back({x / 4.0, x * 4.0});
    }
    const int rows = k + 3;
    // Row-major: the coefficient of variable j in residual i is a[i * k + j].
    std::vector<double> a(static_cast<std::size_t>(rows * k));
    for (double& v : a)
        v = 2.0 * source.next() - 1.0;
    // Must match what the callback writes: k + 3 linear rows, then one sine term per variable only
    // when there is a wiggle. For k = 5 that is 8 or 13.
    s.problem.residualCount = static_cast<std::size_t>(rows + (wiggle > 0.0 ? k : 0));
    // Captured by value, because logOptimum and a are gone once synthetic() returns. The callback
    // writes r by index and never resizes it, so r has to hold residualCount entries on entry.
    s.problem.residuals = [=](const std::vector<double>& x, std::vector<double>& r) {
        std::vector<double> d(k);
        for (int j = 0; j < k; ++j)
            d[j] = std::log(x[j]) - logOptimum[j];
        for (int i = 0; i < rows; ++i) {
            double sum = 0.0;
            for (int j = 0; j < k; ++j)
                sum += a[i * k + j] * d[j];
            r[i] = sum;
        }
        // Each sine is 0 at d = 0, so the cost at x0 stays 0 with the wiggle too.
        if (wiggle > 0.0) {
            for (int j = 0; j < k; ++j)
                r[rows + j] = wiggle * std::sin(7.0 * d[j]);
        }
        return true;
    };
    return s;
}

// The lowest cost over every combination of the candidates, one at a time.
double bruteForce(const LeastSquaresProblem& p, const std::vector<std::vector<double>>& candidates)
{
    std::vector<double> values(candidates.size()), residuals;
    double best = std::numeric_limits<double>::infinity();
    // Depth-first over the variables, one level each; a std::function so that the lambda can call
    // itself. Ten variables with two candidates each reach 1024 leaves. An empty candidate list
    // would cut off every leaf and leave the result infinite.
    std::function<void(std::size_t)> visit = [&](std::size_t j) {
        if (j == candidates.size()) {
            best = std::min(best, evaluateCost(p, values, residuals));
            return;
        }
        for (double v : candidates[j]) {
            // values is shared by all levels: each overwrites only its own entry, so at a leaf it
            // holds one complete combination.
            values[j] = v;
            visit(j + 1);
        }
    };
    visit(0);
    return best;
}

// The two neighbours of each value, as far as they lie within its bounds.
std::vector<std::vector<double>> neighbourCandidates(const LeastSquaresProblem& p, const std::vector<double>& x,
                                                     ESeries series)
{
    std::vector<std::vector<double>> out;
    for (std::size_t j = 0; j < x.size(); ++j) {
        const SeriesNeighbours n = seriesNeighbours(x[j], series);
        std::vector<double> c;
        // Below comes before above, and the tests compare this order exactly. Bounds are
        // inclusive. A value on the series has itself as both neighbours, and the comparison with
        // c.back() keeps it from being listed twice.
        for (double v : {n.below, n.above}) {
            if (v >= p.variables[j].minimum && v <= p.variables[j].maximum && (c.empty() || c.back() != v))
                c.push_back(v);
        }
        out.push_back(c);
    }
    return out;
}

// True only for the exact double of a series value. 0.0047000000001 has 0.0047 as both neighbours
// in E6, yet differs from it and so is not in the series.
bool inSeries(double v, ESeries series)
{
    const SeriesNeighbours n = seriesNeighbours(v, series);
    return n.below == v && n.above == v;
}

const char* nameOf(ESeries s) { return s == ESeries::E6 ? "E6" : s == ESeries::E12 ? "E12" : "E24"; }

} // namespace

TEST(ESeries, Decades)
{
    EXPECT_EQ(seriesDecade(ESeries::E6), (std::vector<double>{1.0, 1.5, 2.2, 3.3, 4.7, 6.8}));
    EXPECT_EQ(seriesDecade(ESeries::E12),
              (std::vector<double>{1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2}));
    EXPECT_EQ(seriesDecade(ESeries::E24),
              (std::vector<double>{1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0,
                                   3.3, 3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1}));
    EXPECT_TRUE(seriesDecade(ESeries::None).empty());
    // Every series holds the ones below it.
    for (double v : seriesDecade(ESeries::E6))
        EXPECT_TRUE(inSeries(v, ESeries::E12)) << v;
    // Together with the loop above this also places E6 within E24.
    for (double v : seriesDecade(ESeries::E12))
        EXPECT_TRUE(inSeries(v, ESeries::E24)) << v;
}

// Nearest is judged by ratio, not by difference: 1.05e-7 lies halfway between 1.0e-7 and 1.1e-7,
// but above their geometric middle of about 1.0488e-7, so it goes up. Likewise 1.27324 goes up to
// 1.3 in E24 (middle 1.249) but down to 1.2 in E12 (middle 1.342).
TEST(ESeries, Neighbours)
{
    struct Case {
        double value;
        ESeries series;
        double below;
        double above;
        double nearest;
    } cases[] = {
        {5.0, ESeries::E12, 4.7, 5.6, 4.7},
        {5.2, ESeries::E12, 4.7, 5.6, 5.6}, // above the geometric middle 5.13
        {0.0047, ESeries::E12, 0.0047, 0.0047, 0.0047}, // on the series: exactly the decimal value
        {0.0047000000001, ESeries::E6, 0.0047, 0.0047, 0.0047},
        {9.5, ESeries::E12, 8.2, 10.0, 10.0}, // across the decade
        {0.95, ESeries::E6, 0.68, 1.0, 1.0},
        {99.0, ESeries::E6, 68.0, 100.0, 100.0},
        {1000.0, ESeries::E24, 1000.0, 1000.0, 1000.0},
        {1.27324, ESeries::E24, 1.2, 1.3, 1.3},
        {4.97359, ESeries::E24, 4.7, 5.1, 5.1},
        {1.27324, ESeries::E12, 1.2, 1.5, 1.2},
        {1.05e-7, ESeries::E24, 1.0e-7, 1.1e-7, 1.1e-7},
        {330000.0, ESeries::E6, 330000.0, 330000.0, 330000.0},
        {3.0, ESeries::None, 3.0, 3.0, 3.0},
    };
    for (const Case& c : cases) {
        const SeriesNeighbours n = seriesNeighbours(c.value, c.series);
        // Compared without tolerance: a neighbour has to be the same double as the decimal
        // literal, so a rounding error from scaling by a power of ten would fail here.
        EXPECT_EQ(n.below, c.below) << c.value;
        EXPECT_EQ(n.above, c.above) << c.value;
        EXPECT_EQ(nearestInSeries(c.value, c.series), c.nearest) << c.value;
    }
}

TEST(ESeries, RoundingEqualsBruteForce)
{
    // Up to ten values, every combination of their neighbours evaluated one by one.
    for (ESeries series : {ESeries::E6, ESeries::E12, ESeries::E24}) {
        for (int k : {1, 2, 5, 8, 10}) {
            for (std::uint64_t seed : {3u, 4u}) {
                for (double wiggle : {0.0, 0.05}) {
                    // As k stays below 100, each pair of seed and k gets a problem of its own.
                    const Synthetic s = synthetic(k, seed * 100 + k, wiggle);
                    RoundingOptions options;
                    options.series = series;
                    const RoundingResult r = roundToSeries(s.problem, s.optimum, options);
                    const std::vector<std::vector<double>> candidates =
                        neighbourCandidates(s.problem, s.optimum, series);
                    const std::string what = std::string(nameOf(series)) + ", " + std::to_string(k) + " values, seed "
                        + std::to_string(seed) + ", wiggle " + std::to_string(wiggle);
                    ASSERT_EQ(r.candidates, candidates) << what;
                    // Full enumeration needs no convexity, so equality is expected with the wiggle
                    // as well. Comparing costs instead of values leaves room for two combinations
                    // that tie.
                    EXPECT_EQ(r.cost, bruteForce(s.problem, candidates)) << what;
                    EXPECT_LE(r.cost, r.nearestCost) << what;
                    ASSERT_EQ(r.values.size(), s.optimum.size());
                    for (std::size_t j = 0; j < r.values.size(); ++j) {
                        EXPECT_TRUE(inSeries(r.values[j], series)) << what << ": " << r.values[j];
                        EXPECT_EQ(r.nearest[j], nearestInSeries(s.optimum[j], series)) << what;
                    }
                    EXPECT_FALSE(r.cancelled);
                }
            }
        }
    }
}

TEST(ESeries, BranchAndBoundEqualsBruteForce)
{
    // Forced past the full enumeration: on a convex cost the re-optimised bounds hold and the
    // search finds the best combination; on a non-convex one it is still never worse than
    // nearest rounding.
    for (int k : {5, 8, 10}) {
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            for (double wiggle : {0.0, 0.3}) {
                const Synthetic s = synthetic(k, seed * 1000 + k, wiggle);
                RoundingOptions options;
                options.series = ESeries::E12;
                // With the limit at 0 even five values go through the branch and bound search.
                options.exhaustiveLimit = 0;
                const RoundingResult r = roundToSeries(s.problem, s.optimum, options);
                // Uses the candidates from the result itself, so this test judges the search alone
                // and not the choice of candidates.
                const double brute = bruteForce(s.problem, r.candidates);
                const std::string what =
                    std::to_string(k) + " values, seed " + std::to_string(seed) + ", wiggle " + std::to_string(wiggle);
                if (wiggle == 0.0) {
                    EXPECT_NEAR(r.cost, brute, 1e-9 * brute) << what;
                }
                // No combination costs less than the brute force minimum, so a lower figure would
                // belong to none of them.
                EXPECT_GE(r.cost, brute) << what;
                EXPECT_LE(r.cost, r.nearestCost) << what;
                if (wiggle == 0.0 && k == 10) {
                    // Full enumeration of ten values with two candidates each takes 1 << 10 = 1024
                    // combinations; fewer means that whole branches were skipped.
                    EXPECT_LT(r.combinations, 1 << k) << what << ": the bounds prune";
                }
            }
        }
    }
}

TEST(ESeries, RoundingWithinBounds)
{
    // One value, cost (ln x - ln 5)^2; its neighbours in E12 are 4.7 and 5.6.
    LeastSquaresProblem p;
    p.residualCount = 1;
    p.residuals = [](const std::vector<double>& x, std::vector<double>& r) {
        // The residual is about -0.062 at 4.7 and 0.113 at 5.6, so 4.7 wins wherever both are
        // candidates.
        r[0] = std::log(x[0] / 5.0);
        return true;
    };
    struct Case {
        double minimum;
        double maximum;
        std::vector<double> candidates;
        double rounded;
    } cases[] = {
        {1.0, 10.0, {4.7, 5.6}, 4.7}, {4.0, 5.2, {4.7}, 4.7},
        {4.9, 10.0, {5.6}, 5.6}, // the nearer neighbour lies below the minimum
        {4.8, 5.5, {4.7, 5.6}, 4.7}, // no series value within the bounds: both neighbours
        {4.7, 5.6, {4.7, 5.6}, 4.7}, // bounds on series values belong to them
    };
    for (const Case& c : cases) {
        p.variables = {{c.minimum, c.maximum}};
        // No options given: the expected candidates hold only while the default series is E12.
        const RoundingResult r = roundToSeries(p, {5.0});
        ASSERT_EQ(r.candidates.size(), 1u);
        EXPECT_EQ(r.candidates[0], c.candidates) << c.minimum << " ... " << c.maximum;
        EXPECT_EQ(r.values, std::vector<double>{c.rounded}) << c.minimum << " ... " << c.maximum;
    }

    // No series: the optimum itself.
    p.variables = {{1.0, 10.0}};
    RoundingOptions none;
    none.series = ESeries::None;
    const RoundingResult r = roundToSeries(p, {5.0}, none);
    EXPECT_EQ(r.values, std::vector<double>{5.0});
    // Exact, since log(5.0 / 5.0) is log(1), which is 0.
    EXPECT_EQ(r.cost, 0.0);
}

TEST(ESeries, CancelKeepsTheBest)
{
    const Synthetic s = synthetic(10, 77, 0.05);
    std::atomic<bool> cancel{false};
    OptimiserControl control;
    control.cancel = &cancel;
    double reported = 0.0;
    std::vector<double> reportedValues;
    // Keeps a copy of the best values at each report, so that the last one can be compared with
    // the result after the call returns.
    control.progress = [&](const OptimiserProgress& p) {
        reported = p.bestCost;
        reportedValues = *p.best;
        if (p.iteration == 20)
            cancel = true;
    };
    const RoundingResult r = roundToSeries(s.problem, s.optimum, {}, control);
    EXPECT_TRUE(r.cancelled);
    // Cancelling in the report of iteration 20 must take effect before another combination is
    // counted, out of up to 1024.
    EXPECT_EQ(r.combinations, 20);
    EXPECT_EQ(r.cost, reported);
    EXPECT_EQ(r.values, reportedValues);
    // Must hold even after so few combinations, so an early stop may not return anything worse
    // than plain nearest rounding.
    EXPECT_LE(r.cost, r.nearestCost);
}
