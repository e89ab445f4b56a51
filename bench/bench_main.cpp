#include <benchmark/benchmark.h>

#include "ProjectFile.h"
#include "FrequencyGrid.h"
#include "Simulation.h"
#include "SchematicModel.h"
#include "Recalc.h"

#include <QDir>
#include <QFileInfo>

static void BM_Grid(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(qb::FrequencyGrid(20.0, 20000.0, 2000));
}
BENCHMARK(BM_Grid);

// Loading the two-way example: the project file, its 26 measurement files, the netlist and the
// first solve. Bytes are those of the files read.
static void BM_LoadExampleProject(benchmark::State& state)
{
    const QString project = QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr");
    qint64 bytes = QFileInfo(project).size();
    for (const QFileInfo& f : QFileInfo(QStringLiteral(QB_EXAMPLES "/two-way/data/")).dir().entryInfoList(QDir::Files))
        bytes += f.size();
    for (auto _ : state) {
        qb::Simulation sim;
        sim.ensureTotals();
        qb::SchematicModel model;
        if (!qb::loadProject(model, sim, project).ok()) {
            state.SkipWithError("the example project did not load");
            return;
        }
        // As the program opens a project: the solve without any window open.
        qb::recalculate(model, sim, true, {});
        benchmark::DoNotOptimize(sim.measurementStore.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LoadExampleProject)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
