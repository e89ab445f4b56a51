// The optimiser on networks solved by the real solver: a textbook filter recovered from its
// analytic response, and part values of the three-way example recovered from its own curves.

#include "ESeries.h"
#include "Optimiser.h"
#include "OptimiserCost.h"
#include "Simulation.h"
#include "ExampleFit.h"
#include "TestCircuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qb;
using qb::test::ExampleFit;
using qb::test::TestCircuit;

namespace {

constexpr double Pi = 3.141592653589793;

std::vector<OptimiserVariable> quarterToFourTimes(const std::vector<double>& values)
{
    std::vector<OptimiserVariable> out;
    for (double v : values)
        out.push_back({v / 4.0, v * 4.0});
    return out;
}

} // namespace

TEST(OptimiserCircuit, TextbookLinkwitzRiley)
{
    // A second-order Linkwitz-Riley low-pass into 8 ohm at 2 kHz: L = 2R / w0, C = 1 / (2 R w0).
    const double f0 = 2000.0, load = 8.0;
    const double wantedL = 2.0 * load / (2.0 * Pi * f0) * 1e3; // 1.2732 mH
    const double wantedC = 1.0 / (2.0 * load * 2.0 * Pi * f0) * 1e6; // 4.974 uF
    Simulation sim;
    TestCircuit circuit(sim);
    Element& inductor = circuit.inductor(1, 2, 1e-3);
    Element& capacitor = circuit.capacitor(2, 0, 1e-6);
    circuit.driver("W", 2, 0);
    ResponseCurve& impedance = sim.impedanceStore.curve(keys::impedance("W"));
    std::fill(impedance.values.begin(), impedance.values.end(), Complex(load, 0.0)); // a plain resistor

    // The target: the analytic response, 1 / (1 + j f / f0)^2.
    const std::vector<double>& grid = sim.grid().values();
    LevelTarget target;
    target.fmin = grid.front();
    target.fmax = grid.back();
    for (double f : grid)
        target.levels.push_back(-20.0 * std::log10(1.0 + (f / f0) * (f / f0)));
    const TargetCost cost(grid, {target});

    std::vector<double> level(grid.size());
    LeastSquaresProblem problem;
    problem.residualCount = cost.residualCount();
    problem.residuals = [&](const std::vector<double>& x, std::vector<double>& r) {
        inductor.L = x[0] * 1e-3;
        capacitor.C = x[1] * 1e-6;
        if (!circuit.solve(true).ok())
            return false;
        for (std::size_t i = 0; i < grid.size(); ++i)
            level[i] = 20.0 * std::log10(std::abs(circuit.gain("W", i)));
        cost.residuals({level.data()}, nullptr, r.data());
        return true;
    };

    const double starts[][2] = {{1.3, 0.7}, {0.7, 1.3}, {1.3, 1.3}, {0.7, 0.7}, {1.0, 1.3}};
    for (const auto& s : starts) {
        const std::vector<double> start = {wantedL * s[0], wantedC * s[1]};
        problem.variables = quarterToFourTimes(start);
        const OptimiserResult res = refine(problem, start);
        EXPECT_NEAR(res.values[0], 1.2732, 1.2732e-3) << "start x" << s[0] << ", x" << s[1];
        EXPECT_NEAR(res.values[1], 4.974, 4.974e-3) << "start x" << s[0] << ", x" << s[1];
        EXPECT_NEAR(res.values[0] / wantedL, 1.0, 1e-6);
        EXPECT_NEAR(res.values[1] / wantedC, 1.0, 1e-6);
        EXPECT_LT(res.cost, 1e-12);

        // Rounded to E12, among 1.2 / 1.5 mH and 4.7 / 5.6 uF.
        RoundingOptions options;
        options.series = ESeries::E12;
        const RoundingResult rounded = roundToSeries(problem, res.values, options);
        EXPECT_EQ(rounded.candidates, (std::vector<std::vector<double>>{{1.2, 1.5}, {4.7, 5.6}}));
        EXPECT_LE(rounded.cost, rounded.nearestCost);
        EXPECT_EQ(rounded.combinations, 5) << "the nearest, then the four combinations";
    }
}

TEST(OptimiserCircuit, ThreeWaySelfRecovery)
{
    // The example's total and driver responses become the targets; five values moved by up to
    // 30% come back through a search.
    ExampleFit fit(QStringLiteral(QB_EXAMPLES "/three-way/three-way.xvr"), 400);
    ASSERT_TRUE(fit.ok());
    const std::vector<std::string> keys = {"@H0", "W@NetResp@H0", "M@NetResp@H0", "T@NetResp@H0"};
    std::vector<LevelTarget> targets;
    for (const std::string& key : keys) {
        LevelTarget t;
        t.fmin = 20.0;
        t.fmax = 20000.0;
        t.levels = fit.levels(key);
        targets.push_back(t);
    }
    const QStringList labels = {QStringLiteral("L2"), QStringLiteral("C1"), QStringLiteral("C3"), QStringLiteral("L4"),
                                QStringLiteral("C8")};
    std::vector<double> design;
    for (const QString& label : labels)
        design.push_back(fit.value(*fit.part(label)));
    const TargetCost cost(fit.sim.grid().values(), targets);

    for (std::uint64_t seed : {11u, 12u, 13u, 14u}) {
        UniformSource source(seed);
        std::vector<double> start;
        for (double v : design)
            start.push_back(v * (0.7 + 0.6 * source.next()));
        ASSERT_TRUE(fit.setUp(labels, quarterToFourTimes(start), keys, cost));
        // A refinement alone may settle in a local minimum (from seed 11 it does: the woofer's
        // low-pass with another Q); the search leaves it.
        SearchOptions options;
        options.seed = seed;
        options.samples = 64;
        options.starts = 6;
        options.enoughCost = 1e-12;
        const OptimiserResult res = search(fit.problem(), start, options);
        for (std::size_t j = 0; j < design.size(); ++j)
            EXPECT_NEAR(res.values[j] / design[j], 1.0, 0.005) << "seed " << seed << ", " << labels[j].toStdString();
        const double rms = std::sqrt(res.cost / static_cast<double>(cost.residualCount()));
        EXPECT_LT(rms, 0.02) << "seed " << seed;
        fit.setValues(design);
    }
}
