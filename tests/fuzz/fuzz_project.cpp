// Feeds arbitrary bytes to the project reader, extracts the netlist and solves it as the
// programs do after a load, and writes the result back out.
#include "FuzzEntry.h"
#include "ProjectFile.h"
#include "Recalc.h"
#include "Simulation.h"
#include "SchematicModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>

namespace {

const QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The netlist extraction traces on standard output; libFuzzer reports on stderr.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString in = workDir().filePath(QStringLiteral("in.xvr"));
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        return 0;
    file.close();

    qb::SimSettings settings;
    settings.freqPoints = 100;
    qb::Simulation sim(settings);
    sim.ensureTotals();
    qb::SchematicModel model;
    if (qb::loadProject(model, sim, in).ok())
        qb::recalculate(model, sim, true, qb::RecalcRequest::allCurves());
    qb::saveProject(model, workDir().filePath(QStringLiteral("out.xvr")));
    return 0;
}
