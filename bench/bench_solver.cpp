// The solve that runs on every slider step (nodalSolve without netlist rebuild) on a synthetic
// three-way, and for comparison the whole-process cost of ngspice on the same network.

#include <benchmark/benchmark.h>

#include "Simulation.h"
#include "Solver.h"
#include "Spice.h"
#include "TestCircuit.h"
#include "Workers.h"

#include <QTemporaryDir>

namespace {

qb::SimSettings gridOf(int points)
{
    qb::SimSettings s;
    s.freqPoints = points;
    return s;
}

// Arguments: grid size N, reduction off (0) or on (1), threads (the grid split into as many
// runs).
void BM_NodalSolveThreeWay(benchmark::State& state)
{
    qb::Workers workers(static_cast<int>(state.range(2)));
    qb::Simulation sim(gridOf(static_cast<int>(state.range(0))));
    qb::test::TestCircuit circuit(sim);
    qb::test::threeWay(circuit);
    if (!circuit.solve(state.range(1) != 0).ok()) {
        state.SkipWithError("the three-way did not solve");
        return;
    }
    for (auto _ : state) {
        qb::nodalSolve(sim, &workers);
        benchmark::DoNotOptimize(sim.solver.work.rhs.data());
    }
    state.counters["elements"] = static_cast<double>(sim.solver.solverElements.size());
    state.counters["unknowns"] = sim.solver.work.unknowns;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NodalSolveThreeWay)
    ->ArgNames({"N", "reduce", "threads"})
    ->Args({400, 0, 1})
    ->Args({400, 1, 1})
    ->Args({2000, 0, 1})
    ->Args({2000, 1, 1})
    ->Args({2000, 1, 2})
    ->Args({2000, 1, 8})
    ->Unit(benchmark::kMicrosecond);

// One "ngspice -b" process on the three-way: 667 points per decade from 20 Hz to 20 kHz
// (2002 frequencies), deck written and results read back.
void BM_NgspiceThreeWay(benchmark::State& state)
{
    qb::Simulation sim(gridOf(400));
    qb::test::TestCircuit circuit(sim);
    qb::test::threeWay(circuit);
    QTemporaryDir dir;
    const qb::test::SpiceSweep sweep{667, 20.0, 20000.0};
    for (auto _ : state) {
        const qb::test::SpiceRun run = qb::test::runNgspice(circuit, dir.path(), sweep);
        if (!run.error.isEmpty()) {
            state.SkipWithError(run.error.toStdString().c_str());
            return;
        }
        state.counters["points"] = static_cast<double>(run.frequencies.size());
    }
}
BENCHMARK(BM_NgspiceThreeWay)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
