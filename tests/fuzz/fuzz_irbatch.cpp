// libFuzzer target: arbitrary bytes as an IR-batch file, read and then processed.
// The first bytes choose the sample rate, the separator and the column format, so that the
// fuzzer varies them too; the rest is the file.

#include "FuzzEntry.h"
#include "FrequencyGrid.h"
#include "ResponseStore.h"
#include "IrBatch.h"
#include "IrImportParams.h"
#include "IrProcessing.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static qb::FftWorkspace workspace;
    static const qb::FrequencyGrid grid(20.0, 20000.0, 100);
    if (size < 2 || !dir.isValid())
        return 0;

    static const double rates[] = {48000.0, 192000.0, 8000.0, 10.0, 0.0, -1.0, 1.0e6, 3.0e6};
    static const char separators[] = {',', ';', '\t', ' '};
    qb::IrImportParams params;
    params.driverName = "fuzz";
    params.sampleRate = rates[data[0] % 8];
    params.separator = separators[(data[0] / 8) % 4];
    params.smoothingH = params.smoothingV = data[0] / 32; // 0 ... 7
    std::size_t at = 2;
    const std::size_t columns = data[1] % 20;
    for (std::size_t u = 0; u < columns && at < size; ++u, ++at)
        params.format.push_back({data[at] % 8, (data[at] / 8) * 7.5 - 45.0});

    params.batchFile = dir.filePath(QStringLiteral("batch.txt"));
    QFile file(params.batchFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data + at), static_cast<qint64>(size - at));
    file.close();

    qb::ResponseStore irStore, outStore;
    qb::readIrBatch(workspace, params, irStore);
    qb::processImpulseResponses(workspace, params, irStore, outStore, outStore, grid);
    return 0;
}
