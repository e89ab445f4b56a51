// Feeds arbitrary bytes to the measurement file readers, as a response and as an impedance
// file, and to the angle-from-file-name parser.
#include "FuzzEntry.h"
#include "FrequencyGrid.h"
#include "MeasurementFiles.h"
#include "ResponseStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The file every input is written to; made once per run.
const QString& inputPath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input.frd"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The readers report every bad file on standard output; libFuzzer reports on stderr.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString& path = inputPath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        return 0;
    file.close();

    static const qb::FrequencyGrid grid(20.0, 20000.0, 100);
    qb::ResponseStore store;
    const qb::ReadTarget target{store, grid, 80.0};
    // A curve comes back without an error, or with errors that name the file.
    for (const qb::Result<qb::ResponseCurve*>& read :
         {qb::readResponseFile("W@Meas@H0", qb::CurveKind::MeasH, path, target),
          qb::readImpedanceFile("W@Imp", path, target)}) {
        for (const qb::Problem& p : read.problems) {
            if (p.file != path || p.reason.isEmpty())
                __builtin_trap();
        }
        if (!read.value && read.ok())
            __builtin_trap();
    }
    for (const auto& [key, curve] : store.curves()) {
        if (curve.values.size() != grid.size())
            __builtin_trap();
    }

    qb::angleFromPath(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
