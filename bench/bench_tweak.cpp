// What a tweak slider step costs: from the new value text of a component to the end of the
// recalculation without netlist rebuild, on the two-way example with every result window
// shown (responses of both planes summed and converted, impedances converted).

#include <benchmark/benchmark.h>

#include "ProjectFile.h"
#include "Netlist.h"
#include "Recalc.h"
#include "Simulation.h"
#include "SchematicModel.h"

#include <QString>

namespace {

void BM_TweakToResults(benchmark::State& state)
{
    qb::SimSettings settings;
    settings.freqPoints = static_cast<int>(state.range(0));
    qb::Simulation sim(settings);
    sim.ensureTotals();
    qb::SchematicModel model;
    if (!qb::loadProject(model, sim, QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr")).ok()) {
        state.SkipWithError("cannot read the example project");
        return;
    }
    // Every result window open.
    const qb::RecalcRequest request{true, true, true, true, true};
    if (!qb::recalculate(model, sim, true, request).ok()) {
        state.SkipWithError("the example network does not check");
        return;
    }
    qb::PartItem* c1 = nullptr;
    for (const auto& p : model.parts) {
        if (p->label == QLatin1String("C1"))
            c1 = p.get();
    }
    if (!c1) {
        state.SkipWithError("the example has no C1");
        return;
    }
    // Slider steps alternate between two values, as a slider moving back and forth.
    const QString values[2] = {QStringLiteral("15.1"), QStringLiteral("14.9")};
    int k = 0;
    for (auto _ : state) {
        c1->setPrimaryValue(values[k]);
        qb::updateElementValues(sim.netlist, *c1);
        k ^= 1;
        benchmark::DoNotOptimize(qb::recalculate(model, sim, false, request));
    }
    state.counters["networkActive"] = sim.solver.networkActive ? 1 : 0;
}
BENCHMARK(BM_TweakToResults)->Arg(400)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
