#include <benchmark/benchmark.h>

#include "engine/FrequencyGrid.h"

static void BM_Grid(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(qb::FrequencyGrid(20.0, 20000.0, 2000));
}
BENCHMARK(BM_Grid);

BENCHMARK_MAIN();
