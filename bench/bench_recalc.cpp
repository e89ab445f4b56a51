// The recalculation that follows a value tweak (solve, net responses and totals of both planes,
// display forms) on the bundled examples, and the whole-process cost of the command-line export
// against ngspice on the same three-way network. Two pieces of the export are measured alone:
// starting the program, and loading the project in process; the rest is writing the curves.

#include <benchmark/benchmark.h>

#include "ProjectFile.h"
#include "DisplayConversion.h"
#include "SimdLanes.h"
#include "Recalc.h"
#include "Simulation.h"
#include "SchematicModel.h"
#include "Spice.h"
#include "TestCircuit.h"
#include "Directivity.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <sys/resource.h>

namespace {

const char* const ExampleProjects[] = {QB_EXAMPLES "/two-way/two-way.xvr", QB_EXAMPLES "/three-way/three-way.xvr"};
const QString ThreeWayProject = QStringLiteral(QB_EXAMPLES "/three-way/three-way.xvr");

// How a benchmark places the example's drivers.
enum class Placed {
    None, // every driver unplaced, far field: the plain sums
    AsStored, // the project's placement
    TwoMetres // the project's placement, heard from 2 m
};

// A loaded example recalculated for both response windows and the impedance window, as after
// the user opened them.
struct LoadedExample {
    qb::Simulation sim;
    qb::SchematicModel model;
    bool ok = false;

    LoadedExample(const QString& project, int points, bool reduce, Placed placed = Placed::None)
        : sim(settings(points, reduce))
    {
        sim.ensureTotals();
        // Relative data paths are found beside the project.
        const qb::Result<qb::LoadReport> loaded = qb::loadProject(model, sim, project);
        for (const auto& part : model.parts)
            if (placed == Placed::None && part->kind == qb::ItemKind::Driver)
                static_cast<qb::DriverItem&>(*part).placement = qb::DriverPlacement();
        model.listeningDistance = placed == Placed::TwoMetres ? 2.0 : 0.0;
        ok = loaded.ok() && loaded.problems.empty()
            && qb::recalculate(model, sim, true, qb::RecalcRequest::allCurves()).ok() && sim.solver.networkActive;
    }

    static qb::SimSettings settings(int points, bool reduce)
    {
        qb::SimSettings s;
        s.freqPoints = points;
        s.optimizeCircuit = reduce;
        return s;
    }
};

// What the response and impedance windows ask for: both planes summed and converted, the
// impedances converted; no directivity (BM_Directivity measures what that adds).
qb::RecalcRequest responseWindows()
{
    qb::RecalcRequest r = qb::RecalcRequest::allCurves();
    r.directivity = false;
    return r;
}

// Arguments: example (0 two-way, 1 three-way), grid size N, reduction off (0) or on (1). The
// drivers are unplaced, as in projects without placement.
void BM_Recalculate(benchmark::State& state)
{
    LoadedExample example(QString::fromUtf8(ExampleProjects[state.range(0)]), static_cast<int>(state.range(1)),
                          state.range(2) != 0);
    if (!example.ok) {
        state.SkipWithError("the example did not load into an active network");
        return;
    }
    for (auto _ : state) {
        if (!qb::recalculate(example.model, example.sim, false, responseWindows()).ok()
            || !example.sim.solver.networkActive) {
            state.SkipWithError("the recalculation failed");
            return;
        }
    }
    state.counters["drivers"] = static_cast<double>(example.sim.solver.solverDrivers.size());
    state.counters["angles"] =
        static_cast<double>(example.sim.totalAnglesH.labels.size() + example.sim.totalAnglesV.labels.size());
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_Recalculate)
    ->ArgNames({"example", "N", "reduce"})
    ->ArgsProduct({{0, 1}, {400, 2000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The three-way with N = 2000 and reduction on, its drivers unplaced (0), placed as stored, in the
// far field (1), and placed and heard from 2 m (2), which interpolates every driver's response
// between its measured angles.
void BM_RecalculatePlacement(benchmark::State& state)
{
    LoadedExample example(ThreeWayProject, 2000, true, static_cast<Placed>(state.range(0)));
    if (!example.ok) {
        state.SkipWithError("the example did not load into an active network");
        return;
    }
    for (auto _ : state) {
        if (!qb::recalculate(example.model, example.sim, false, qb::RecalcRequest::allCurves()).ok()) {
            state.SkipWithError("the recalculation failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_RecalculatePlacement)->ArgName("placed")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The directivity curves from the totals of both planes after a recalculation of the example
// (argument as for BM_Recalculate, N = 2000, reduction on), as every recalculation would add
// them: the plan is kept, the totals are read, all curves computed and put into the result
// store in display form. The three-way's planes are measured at 7.5-degree steps, 0 to 90 and
// -45 to 45: horizontal mirrored, many directions interpolated, some missing.
void BM_Directivity(benchmark::State& state)
{
    LoadedExample example(QString::fromUtf8(ExampleProjects[state.range(0)]), 2000, true);
    if (!example.ok || !qb::recalculate(example.model, example.sim, false, qb::RecalcRequest::allCurves()).ok()) {
        state.SkipWithError("the example did not load into an active network");
        return;
    }
    qb::Directivity directivity;
    for (auto _ : state) {
        directivity.update(example.sim.resultStore, example.sim.totalAnglesH, example.sim.totalAnglesV,
                           example.sim.gridSize(), example.sim.SPLref());
        directivity.store(example.sim.resultStore, example.sim.SPLref());
        benchmark::DoNotOptimize(directivity.levels().dB[0].data());
    }
    state.counters["feeds"] = static_cast<double>(directivity.plan().feeds().size());
    state.counters["notes"] = static_cast<double>(directivity.report().notes.size());
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_Directivity)->ArgName("example")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The display conversion alone: every result and impedance curve of the three-way at N = 2000,
// as after a recalculation with every window open, with vectors of the given lane count.
void BM_DisplayConversion(benchmark::State& state)
{
    LoadedExample example(ThreeWayProject, 2000, true);
    if (!example.ok) {
        state.SkipWithError("the three-way did not load into an active network");
        return;
    }
    std::vector<const qb::ResponseCurve*> curves;
    for (const qb::ResponseStore* store : {&example.sim.resultStore, &example.sim.impedanceStore})
        for (const auto& entry : store->curves())
            if (entry.second.valid && entry.second.kind != qb::CurveKind::TimeSeries)
                curves.push_back(&entry.second);
    std::vector<qb::DisplayPoint> points(example.sim.gridSize());
    std::size_t converted = 0;
    for (auto _ : state) {
        for (const qb::ResponseCurve* c : curves) {
            points.resize(c->values.size());
            benchmark::DoNotOptimize(qb::convertPoints(qb::displayConversion(c->kind, example.sim.SPLref()),
                                                       c->values.data(), points.data(), c->values.size(),
                                                       static_cast<int>(state.range(0))));
            converted += c->values.size();
        }
    }
    state.counters["curves"] = static_cast<double>(curves.size());
    state.counters["lanes"] = qb::simd::simdLanes(static_cast<int>(state.range(0)));
    state.SetItemsProcessed(static_cast<std::int64_t>(converted));
}
BENCHMARK(BM_DisplayConversion)->ArgName("lanes")->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// What the export below does before it writes: every data file read, the netlist extracted,
// solved at 2000 frequencies, display forms made.
void BM_LoadThreeWay(benchmark::State& state)
{
    for (auto _ : state) {
        LoadedExample example(ThreeWayProject, 2000, true);
        if (!example.ok) {
            state.SkipWithError("the three-way did not load into an active network");
            return;
        }
    }
}
BENCHMARK(BM_LoadThreeWay)->Unit(benchmark::kMillisecond);

// Runs a program to its end with its output in `output`; false when it could not start, did not
// finish or crashed. The exit code is left to the caller.
bool runProcess(QProcess& process, const QString& program, const QStringList& args, QString* output = nullptr)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return ok;
}

// CPU time (user + system, ms) of the finished child processes so far. On a shared machine the
// wall time of a process also holds the time it waited for a core; this does not.
double childCpuMs()
{
    struct rusage u { };
    getrusage(RUSAGE_CHILDREN, &u);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Reports the children's CPU time per iteration of the state's loop.
class ChildCpu {
public:
    explicit ChildCpu(benchmark::State& state)
        : m_state(state)
        , m_start(childCpuMs())
    { }
    ~ChildCpu()
    {
        if (m_state.iterations() > 0)
            m_state.counters["child_cpu_ms"] = (childCpuMs() - m_start) / static_cast<double>(m_state.iterations());
    }

private:
    benchmark::State& m_state;
    double m_start;
};

// The command-line program with its own empty settings, so that the user's are not read.
struct Cli {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    Cli()
    {
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    }
    bool run(const QStringList& args, QString* output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        return runProcess(process, QStringLiteral(QB_CLI), args, output) && process.exitCode() == 0;
    }
};

// Starting the program and its Qt libraries, nothing else ("--help").
void BM_CliStartup(benchmark::State& state)
{
    Cli cli;
    ChildCpu cpu(state);
    for (auto _ : state) {
        if (!cli.run({QStringLiteral("--help")})) {
            state.SkipWithError("quillborne-cli --help failed");
            return;
        }
    }
}
BENCHMARK(BM_CliStartup)->Unit(benchmark::kMillisecond);

// "quillborne-cli export three-way.xvr --out DIR --freq-points 2000": start, read the project and
// its 81 data files, solve at 2000 frequencies, write every curve.
void BM_CliExportThreeWay(benchmark::State& state)
{
    Cli cli;
    QTemporaryDir out;
    const QStringList args = {QStringLiteral("export"),        ThreeWayProject,
                              QStringLiteral("--out"),         out.path(),
                              QStringLiteral("--freq-points"), QStringLiteral("2000")};
    QString output;
    ChildCpu cpu(state);
    for (auto _ : state) {
        if (!cli.run(args, &output)) {
            state.SkipWithError(("quillborne-cli export failed: " + output.toStdString()).c_str());
            return;
        }
    }
    // The files written (standard output starts with the directivity report).
    state.counters["curves"] = static_cast<double>(QDir(out.path()).entryList(QDir::Files).size());
}
BENCHMARK(BM_CliExportThreeWay)->Unit(benchmark::kMillisecond);

// "ngspice -b" on the same network (drivers as their lumped models) at 2000 frequencies. ngspice
// takes whole points per decade and our grid has 1999 / 3 per decade, so the sweep runs at 666
// per decade from 20 Hz, ending half a step past the 2000th point (20.07 kHz instead of 20 kHz).
void BM_NgspiceThreeWay(benchmark::State& state)
{
    qb::Simulation sim;
    qb::test::TestCircuit circuit(sim);
    qb::test::threeWay(circuit);
    QTemporaryDir dir;
    const qb::test::SpiceSweep sweep{666, 20.0, 20.0 * std::pow(10.0, 1999.5 / 666.0)};
    // One checked run, which also leaves the deck in dir.
    const qb::test::SpiceRun check = qb::test::runNgspice(circuit, dir.path(), sweep);
    if (!check.error.isEmpty() || check.frequencies.size() != 2000) {
        state.SkipWithError(check.error.isEmpty() ? "ngspice did not sweep 2000 frequencies"
                                                  : check.error.toStdString().c_str());
        return;
    }
    const QString deck = QDir(dir.path()).filePath(QStringLiteral("circuit.cir"));
    const QString data = QDir(dir.path()).filePath(QStringLiteral("circuit.data"));
    QString output;
    ChildCpu cpu(state);
    for (auto _ : state) {
        QFile::remove(data);
        QProcess process;
        process.setWorkingDirectory(dir.path());
        // Its exit code is no guide: with the analysis only in the control block, "ngspice -b"
        // notes that it ran no simulation and exits with 1. The data file tells.
        if (!runProcess(process, qb::test::ngspiceProgram(), {QStringLiteral("-b"), deck}, &output)
            || !QFile::exists(data)) {
            state.SkipWithError(("ngspice failed: " + output.toStdString()).c_str());
            return;
        }
    }
    state.counters["points"] = static_cast<double>(check.frequencies.size());
}
BENCHMARK(BM_NgspiceThreeWay)->Unit(benchmark::kMillisecond);

} // namespace
