/*
 * Times a real-to-complex transform of one decaying sine at lengths 20000 and 50000, with
 * qb::MixFft at three vector widths and, where QB_HAVE_FFTW is defined, with FFTW as the
 * yardstick. Signal, buffers and plan are made before each timed loop, so an iteration holds
 * little but the transform.
 */
#include <benchmark/benchmark.h>

#include "MixFft.h"

#include <cmath>
#include <vector>

#ifdef QB_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

// A decaying oscillation, like a gated impulse response.
std::vector<double> testSignal(int n)
{
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j)
        x[j] = std::exp(-j / 500.0) * std::sin(j * 0.37);
    return x;
}

// state.range(1): the widest vectors the passes may use (8 AVX-512, 4 AVX2, 2 baseline).
void BM_FftReal(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> x = testSignal(n);
    std::vector<double> re(n), im(n);
    qb::MixFft fft(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        fft.fftReal(n, x.data(), re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
        benchmark::DoNotOptimize(im.data());
    }
}
BENCHMARK(BM_FftReal)->ArgsProduct({{20000, 50000}, {8, 4, 2}})->Unit(benchmark::kMicrosecond);

#ifdef QB_HAVE_FFTW
// Reference: FFTW's real-to-complex transform planned with FFTW_ESTIMATE.
void BM_FftwR2cEstimate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> x = testSignal(n);
    double* in = fftw_alloc_real(n);
    // A real signal's spectrum is conjugate-symmetric, so FFTW writes just n / 2 + 1 bins: 10001
    // for n = 20000.
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    // Filled after planning: with a flag such as FFTW_MEASURE the planner would overwrite the
    // input.
    std::copy(x.begin(), x.end(), in);
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
}
BENCHMARK(BM_FftwR2cEstimate)->Arg(20000)->Arg(50000)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
