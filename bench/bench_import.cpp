/*
 * Times an impulse response import from a batch file at two grid sizes, once with the file read in
 * every iteration and once with it read beforehand, so that the difference between the two is
 * roughly the cost of reading. Both use the same parameters, and the data goes from the file into
 * irStore and from there through processImpulseResponses into outStore.
 */
#include <benchmark/benchmark.h>

#include "FrequencyGrid.h"
#include "ResponseStore.h"
#include "IrBatch.h"
#include "IrImportParams.h"
#include "IrProcessing.h"

#include <QString>
#include <cstdlib>

namespace {

// The example's import: 13 horizontal responses and the four impedance channels at 48 kHz.
qb::IrImportParams exampleParams()
{
    qb::IrImportParams params;
    params.batchFile = QStringLiteral(QB_EXAMPLES "/two-way-ir/data/woofer_ir.csv");
    params.driverName = "Woofer";
    params.format = qb::defaultFormat();
    params.gateStartH = params.gateStartV = 0.0;
    params.gateEndH = params.gateEndV = 4.0;
    return params;
}

// A whole import: read the batch file, 17 transforms, smoothing, impedance.
void BM_ImportExampleBatch(benchmark::State& state)
{
    const qb::IrImportParams params = exampleParams();
    const qb::FrequencyGrid grid(20.0, 20000.0, static_cast<int>(state.range(0)));
    qb::FftWorkspace workspace;
    for (auto _ : state) {
        // New stores in each iteration, so that no import finds the previous one's curves; making
        // and destroying them is part of the time.
        qb::ResponseStore irStore, outStore;
        if (!qb::readIrBatch(workspace, params, irStore).ok()) {
            state.SkipWithError("the example batch file cannot be read");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        qb::processImpulseResponses(workspace, params, irStore, outStore, outStore, grid);
        benchmark::DoNotOptimize(outStore.size());
    }
}
BENCHMARK(BM_ImportExampleBatch)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);

// What a dragged gate or another smoothing costs: the processing without reading the file.
void BM_ReprocessExampleBatch(benchmark::State& state)
{
    const qb::IrImportParams params = exampleParams();
    const qb::FrequencyGrid grid(20.0, 20000.0, static_cast<int>(state.range(0)));
    qb::FftWorkspace workspace;
    // Unlike in the import above, these outlive the loop: from the second iteration on, outStore
    // is handed over as the one before left it.
    qb::ResponseStore irStore, outStore;
    if (!qb::readIrBatch(workspace, params, irStore).ok()) {
        state.SkipWithError("the example batch file cannot be read");
        return;
    }
    for (auto _ : state) {
        qb::processImpulseResponses(workspace, params, irStore, outStore, outStore, grid);
        benchmark::DoNotOptimize(outStore.size());
    }
}
BENCHMARK(BM_ReprocessExampleBatch)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
