/*
 * Times loadResponseFiles on a set of synthetic text files, loaded into a store with a 400-point
 * grid. The set's constructor writes the files and records their paths and total size, which the
 * benchmark then takes as its input and for its throughput.
 */
#include <benchmark/benchmark.h>

#include "FrequencyGrid.h"
#include "DriverFiles.h"
#include "MeasurementFiles.h"
#include "ResponseStore.h"
#include "SchematicItems.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// 100 response files of 500 data lines each, 10 Hz to 40 kHz, as a measuring program
// exports them; written once per run into a temporary folder.
struct ResponseFileSet {
    QTemporaryDir dir;
    QStringList paths;
    qint64 bytes = 0;

    ResponseFileSet()
    {
        constexpr int Files = 100;
        constexpr int Lines = 500;
        for (int k = 0; k < Files; ++k) {
            std::string text = "* Freq(Hz) SPL(dB) Phase(deg)\n";
            char line[96];
            for (int i = 0; i < Lines; ++i) {
                // Logarithmic spacing: i = 0 gives 10 Hz and i = 499 gives 10 * 4000 = 40000 Hz.
                const double f = 10.0 * std::pow(4000.0, i / (Lines - 1.0));
                const double level = 86.0 + 4.0 * std::sin(i * 0.05 + k) - 0.1 * k;
                // Wrapped to -180 to 180 degrees: with k = 0, 3000 Hz gives -270, which becomes
                // 90.
                const double phase = std::remainder(-0.36 * f * 0.25 + k, 360.0);
                std::snprintf(line, sizeof line, "%.6f %.4f %.4f\n", f, level, phase);
                text += line;
            }
            const QString path = dir.filePath(QStringLiteral("woofer_h%1.frd").arg(2 * k - 100));
            QFile file(path);
            // A file that cannot be opened is left out of both paths and bytes, so the reported
            // figures cover the listed files alone.
            if (!file.open(QIODevice::WriteOnly))
                continue;
            file.write(text.data(), static_cast<qint64>(text.size()));
            paths.append(path);
            bytes += static_cast<qint64>(text.size());
        }
    }
};

void BM_LoadResponseFiles(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count.
    static const ResponseFileSet files;
    const qb::FrequencyGrid grid(20.0, 20000.0, 400);
    qb::DriverItem driver;
    driver.setLabel(QStringLiteral("W"));
    for (auto _ : state) {
        qb::ResponseStore store;
        qb::loadResponseFiles(driver, files.paths, qb::Plane::H, {store, grid, 80.0});
        benchmark::DoNotOptimize(store.size());
    }
    state.SetBytesProcessed(state.iterations() * files.bytes);
    state.counters["files"] = static_cast<double>(files.paths.size());
}
BENCHMARK(BM_LoadResponseFiles)->Unit(benchmark::kMillisecond);

} // namespace
