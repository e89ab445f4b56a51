// The optimiser on the three-way example at 400 points: ten part values against three targets
// (the on-axis total and the woofer's and tweeter's net responses of a design near the example's),
// every value moved by 10 to 30% first. Reports the cost evaluations per second (each one a value tweak
// and a recalculation without netlist rebuild), the time a refinement takes to converge and the
// time of rounding its result to E12.

#include <benchmark/benchmark.h>

#include "ESeries.h"
#include "Optimiser.h"
#include "OptimiserCost.h"
#include "ExampleFit.h"

#include <QStringList>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using qb::test::ExampleFit;

struct TenParts {
    std::unique_ptr<ExampleFit> fit;
    std::vector<double> design;
    std::vector<double> start;
    bool ok = false;

    explicit TenParts(int points)
        : fit(std::make_unique<ExampleFit>(QStringLiteral(QB_EXAMPLES "/three-way/three-way.xvr"), points))
    {
        if (!fit->ok())
            return;
        const QStringList labels = {"L2", "C1", "R2", "C2", "C3", "L3", "L4", "C4", "C6", "L6"};
        // The example's values are E12 values: the design aimed at lies between them, so that
        // rounding has two candidates for each.
        const double offSeries[] = {1.07, 0.94, 1.05, 0.96, 1.08, 0.93, 1.06, 0.95, 1.04, 0.97};
        const double moves[] = {1.2, 0.8, 1.25, 0.75, 1.15, 0.85, 1.3, 0.7, 1.1, 0.9};
        for (int j = 0; j < labels.size(); ++j) {
            const qb::PartItem* part = fit->part(labels[j]);
            if (!part)
                return;
            design.push_back(fit->value(*part) * offSeries[j]);
            fit->setValue(*part, design.back());
        }
        if (!fit->solve())
            return;
        const std::vector<std::string> keys = {"@H0", "W@NetResp@H0", "T@NetResp@H0"};
        std::vector<qb::LevelTarget> targets;
        for (const std::string& key : keys) {
            qb::LevelTarget t;
            t.fmin = 20.0;
            t.fmax = 20000.0;
            t.levels = fit->levels(key);
            targets.push_back(t);
        }
        std::vector<qb::OptimiserVariable> bounds;
        for (std::size_t j = 0; j < design.size(); ++j) {
            start.push_back(design[j] * moves[j]);
            bounds.push_back({start.back() / 4.0, start.back() * 4.0});
        }
        ok = fit->setUp(labels, bounds, keys, qb::TargetCost(fit->sim.grid().values(), targets));
    }
};

// The root mean square of the level errors, dB.
double rms(const TenParts& ten, double cost)
{
    return std::sqrt(cost / static_cast<double>(ten.fit->problem().residualCount));
}

void BM_OptimiserCostEvaluation(benchmark::State& state)
{
    TenParts ten(static_cast<int>(state.range(0)));
    if (!ten.ok) {
        state.SkipWithError("the example did not load");
        return;
    }
    std::vector<double> residuals;
    const std::vector<double>* values[2] = {&ten.start, &ten.design};
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qb::evaluateCost(ten.fit->problem(), *values[k], residuals));
        k ^= 1;
    }
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["residuals"] = static_cast<double>(ten.fit->problem().residualCount);
}
BENCHMARK(BM_OptimiserCostEvaluation)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_OptimiserRefineTenParts(benchmark::State& state)
{
    TenParts ten(static_cast<int>(state.range(0)));
    if (!ten.ok) {
        state.SkipWithError("the example did not load");
        return;
    }
    qb::OptimiserResult res;
    for (auto _ : state)
        res = qb::refine(ten.fit->problem(), ten.start);
    double worst = 0.0;
    for (std::size_t j = 0; j < ten.design.size(); ++j)
        worst = std::max(worst, std::abs(res.values[j] / ten.design[j] - 1.0));
    state.counters["evaluations"] = static_cast<double>(res.evaluations);
    state.counters["iterations"] = res.iterations;
    state.counters["rmsErrorDb"] = rms(ten, res.cost);
    state.counters["worstValueError"] = worst;
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(res.evaluations * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OptimiserRefineTenParts)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_OptimiserRoundTenParts(benchmark::State& state)
{
    TenParts ten(static_cast<int>(state.range(0)));
    if (!ten.ok) {
        state.SkipWithError("the example did not load");
        return;
    }
    const qb::OptimiserResult optimum = qb::refine(ten.fit->problem(), ten.start);
    qb::RoundingOptions options;
    options.series = qb::ESeries::E12;
    options.exhaustiveLimit = static_cast<int>(state.range(1));
    qb::RoundingResult res;
    for (auto _ : state)
        res = qb::roundToSeries(ten.fit->problem(), optimum.values, options);
    state.counters["combinations"] = static_cast<double>(res.combinations);
    state.counters["evaluations"] = static_cast<double>(res.evaluations);
    state.counters["rmsErrorDb"] = rms(ten, res.cost);
    state.counters["nearestRmsErrorDb"] = rms(ten, res.nearestCost);
}
// Second argument: the values enumerated in full (10: all combinations; 0: branch and bound).
BENCHMARK(BM_OptimiserRoundTenParts)->Args({400, 10})->Args({400, 0})->Unit(benchmark::kMillisecond);

} // namespace
