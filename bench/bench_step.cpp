// One tweak slider step with every result window open, on the three-way example at 2000 grid
// points: a capacitor's new value written into its element (no netlist rebuild), the
// recalculation (both planes summed, impedances, directivity), and every window painted into a
// 1000 x 500 image as its view paints it, the vertical plane's polar map rebuilt first: the
// horizontal responses as a chart of all angles with phase, the vertical ones as a polar map,
// the impedance, the gains and the directivity. Measured against ngspice's bare AC analysis of
// the same network at 2000 points in the same run: the process with the analysis minus the same
// process without it, each the median of several runs.

#include "ChartRenderer.h"
#include "CurveSelection.h"
#include "DirectivityRenderer.h"
#include "FramePaint.h"
#include "LineRaster.h"
#include "Netlist.h"
#include "PlotFrame.h"
#include "PlotScales.h"
#include "PlotState.h"
#include "PolarMap.h"
#include "PolarMapRenderer.h"
#include "ProjectFile.h"
#include "Recalc.h"
#include "SchematicModel.h"
#include "Simulation.h"
#include "Spice.h"
#include "SplitRange.h"
#include "TestCircuit.h"
#include "TweakValue.h"
#include "ViewImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>

using namespace qb;

namespace {

constexpr int Width = 1000;
constexpr int Height = 500;
constexpr int Points = 2000;
constexpr int NgspiceRuns = 51; // each way: process start-up wanders by milliseconds
constexpr int NgspiceTries = 3; // a run that fails is tried again this often

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Wall time (ms) of one "ngspice -b deck" run; negative when it failed.
double ngspiceRunMs(const QString& dir, const QString& deck)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const Clock::time_point t0 = Clock::now();
    process.start(test::ngspiceProgram(), {QStringLiteral("-b"), deck});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1.0;
    return msSince(t0);
}

// ngspice's bare AC analysis of the three-way's network at 2000 points (ms): the median run of
// the deck with the sweep minus the median run of the same deck without it, neither writing
// data. Negative with error set when ngspice is missing or fails.
double ngspiceBareMs(std::string& error)
{
    if (test::ngspiceProgram().isEmpty()) {
        error = "ngspice is not installed: no reference for the ratio";
        return -1.0;
    }
    Simulation sim;
    test::TestCircuit circuit(sim);
    test::threeWay(circuit);
    // Whole points per decade, as BM_NgspiceThreeWay: 666 per decade from 20 Hz for 2000 points.
    const test::SpiceSweep sweep{666, 20.0, 20.0 * std::pow(10.0, 1999.5 / 666.0)};
    QTemporaryDir dir;
    const test::SpiceRun check = test::runNgspice(circuit, dir.path(), sweep);
    if (!check.error.isEmpty() || check.frequencies.size() != static_cast<std::size_t>(Points)) {
        error = check.error.isEmpty() ? "ngspice did not sweep 2000 frequencies" : check.error.toStdString();
        return -1.0;
    }
    // The same deck with and without the sweep, its data output left out of both.
    const QStringList lines = test::spiceDeck(circuit, sweep, QStringLiteral("circuit.data")).split(QLatin1Char('\n'));
    QString withSweep, without;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("wrdata")))
            continue;
        withSweep += line + QLatin1Char('\n');
        if (!line.startsWith(QLatin1String("ac ")))
            without += line + QLatin1Char('\n');
    }
    const QString decks[2] = {QDir(dir.path()).filePath(QStringLiteral("sweep.cir")),
                              QDir(dir.path()).filePath(QStringLiteral("empty.cir"))};
    const QString texts[2] = {withSweep, without};
    for (int k = 0; k < 2; ++k) {
        QFile f(decks[k]);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texts[k].toUtf8()) < 0) {
            error = "cannot write the ngspice decks";
            return -1.0;
        }
    }
    std::vector<double> runs[2];
    for (int i = 0; i < NgspiceRuns; ++i) {
        for (int k = 0; k < 2; ++k) { // interleaved, so that load on the machine hits both alike
            double ms = -1.0;
            for (int attempt = 0; attempt < NgspiceTries && ms < 0.0; ++attempt)
                ms = ngspiceRunMs(dir.path(), decks[k]);
            if (ms < 0.0) {
                error = "ngspice failed";
                return -1.0;
            }
            runs[k].push_back(ms);
        }
    }
    return median(runs[0]) - median(runs[1]);
}

// A result window: its view's state and scales, repainted after every step into its image.
struct Window {
    PlotState state;
    PlotScales scales;
    const ResponseStore* store = nullptr;
    QImage image{Width, Height, QImage::Format_ARGB32_Premultiplied};
    std::vector<std::unique_ptr<WideLines>> bandLines;
    FrameCost cost; // of the last repaint, on all threads together
    double paintMs = 0.0;
};

// The three-way loaded at 2000 points with every result window open.
struct StepScene {
    Simulation sim;
    SchematicModel model;
    PartItem* capacitor = nullptr;
    std::unique_ptr<PolarMap> mapV;
    std::unique_ptr<PolarMapRenderer> mapRenderer;
    Window hfr, vmap, impedance, gain, directivity;
    double mapBuildMs = 0.0; // within the vertical window's paint
    Workers* workers = nullptr; // the threads the step shares its work among, beside the caller's
    bool ok = false;

    StepScene()
        : sim(settings())
    {
        sim.ensureTotals();
        if (!loadProject(model, sim, QStringLiteral(QB_EXAMPLES "/three-way/three-way.xvr")).ok())
            return;
        for (const auto& p : model.parts)
            if (!capacitor && p->kind == ItemKind::Capacitor)
                capacitor = p.get();
        if (!capacitor || !recalculate(model, sim, true, request()).ok() || !sim.solver.networkActive)
            return;
        hfr = window(ViewKind::Response, Plane::H, sim.resultStore);
        hfr.state.showPhase = true;
        vmap = window(ViewKind::Response, Plane::V, sim.resultStore);
        vmap.state.mode = ViewMode::PolarMap;
        impedance = window(ViewKind::Impedance, std::nullopt, sim.impedanceStore);
        gain = window(ViewKind::Gain, std::nullopt, sim.resultStore);
        directivity = window(ViewKind::Directivity, std::nullopt, sim.resultStore);
        mapV = std::make_unique<PolarMap>(sim.polarMapAnglePoints(), static_cast<int>(sim.gridSize()));
        mapV->computeRows(sim.resultStore.anglesV);
        mapV->updateTotals(sim.resultStore, Plane::V);
        mapV->build(sim.resultStore, Plane::V);
        mapRenderer = std::make_unique<PolarMapRenderer>(*mapV);
        mapRenderer->applyMapOptions(mapV->options);
        ok = mapV->raster().valid;
    }

    static SimSettings settings()
    {
        SimSettings s;
        s.freqPoints = Points;
        return s;
    }
    // What the open windows ask of a recalculation; the map is rebuilt below, and needs no
    // display forms of the vertical drivers' curves.
    static RecalcRequest request(Workers* workers = nullptr, bool live = false)
    {
        RecalcRequest r{true, true, false, false, true, true};
        r.netsV = false;
        r.workers = workers;
        r.live = live;
        return r;
    }

    static Window window(ViewKind kind, std::optional<Plane> plane, const ResponseStore& store)
    {
        Window w;
        w.state = makePlotState(kind, plane);
        w.store = &store;
        return w;
    }

    // Every window painted as the main window paints them: on the workers, shared out by the
    // time each took last (paintFrames).
    void paintAll()
    {
        std::vector<FrameJob> jobs;
        for (Window* w : {&hfr, &vmap, &gain, &impedance, &directivity}) {
            FrameJob job;
            job.image = &w->image;
            job.banded = w->state.mode != ViewMode::PolarMap;
            job.prepare = [this, w] { prepare(*w); };
            job.paint = [this, w](QPainter& p, const PaintBand& band) { paint(*w, p, band); };
            job.bandLines = w->state.wideLines ? &w->bandLines : nullptr; // none without kept coverage
            job.cost = &w->cost;
            jobs.push_back(std::move(job));
        }
        paintFrames(jobs, workers);
        for (Window* w : {&hfr, &vmap, &gain, &impedance, &directivity})
            w->paintMs += w->cost.ns / 1e6;
    }

    // What PlotView prepares before a repaint: its state synchronised, the curve list of the
    // gain and directivity views collected again (the others keep theirs), the vertical
    // window's map built and its image and contours made. Scales are worked out on a resize
    // or a range change only: here once, before the first repaint.
    void prepare(Window& w)
    {
        PlotState& s = w.state;
        s.networkActive = sim.solver.networkActive;
        const std::vector<std::string>& labels = (s.plane == Plane::V ? w.store->anglesV : w.store->anglesH).labels;
        if (s.angleLabels != labels)
            s.angleLabels = labels;
        if (s.viewKind == ViewKind::Directivity)
            collectDirectivityView(sim, *w.store, s);
        else if (s.viewKind == ViewKind::Gain || s.curves.empty())
            s.curves = collectCurves(*w.store, [&s](const ResponseCurve& c) { return acceptCurveOfKind(s, c); });
        if (&w == &vmap) {
            const Clock::time_point t1 = Clock::now();
            mapV->wantColumns(mapRenderer->columnsRead());
            mapV->build(sim.resultStore, Plane::V, workers);
            mapRenderer->prepare();
            mapBuildMs += msSince(t1);
        }
        if (w.scales.width == 0)
            w.scales = computeScales(s, Width, Height, &sim.grid());
    }

    void paint(Window& w, QPainter& p, const PaintBand& band)
    {
        const PlotState& s = w.state;
        switch (s.viewKind) {
        case ViewKind::Impedance: paintImpedance(p, s, w.scales, band); break;
        case ViewKind::Gain: paintGain(p, s, w.scales, band); break;
        case ViewKind::Directivity: paintDirectivity(p, s, w.scales, band); break;
        default:
            if (s.mode == ViewMode::PolarMap)
                mapRenderer->paint(p, s, w.scales, sim.grid());
            else
                paintFrChart(p, s, w.scales, band);
            break;
        }
    }
};

void BM_Step2000AllWindows(benchmark::State& state)
{
    // Measured once for all the cases of this run.
    static std::string error;
    static const double ngspiceMs = ngspiceBareMs(error);
    if (ngspiceMs < 0.0) {
        state.SkipWithError(error.c_str());
        return;
    }
    StepScene scene;
    if (!scene.ok) {
        state.SkipWithError("the three-way example did not load into an active network with a map");
        return;
    }
    // With backdrop 1 the charts keep their grid and labels and the coverage of their wide lines
    // as the views do; 0 draws them anew at every step, as after a resize or a range change.
    // The step is solved, summed, converted and painted on as many threads as the second
    // argument says: the main window's (the cores, at most 12; a machine with fewer runs the
    // parts left over on the threads it has), two, or one for comparison.
    if (state.range(0) != 0)
        for (Window* w : {&scene.hfr, &scene.vmap, &scene.impedance, &scene.gain, &scene.directivity}) {
            w->state.backdrop = std::make_shared<BackdropCache>();
            w->state.textWidths = std::make_shared<TextWidths>();
            w->state.wideLines = std::make_shared<WideLines>();
        }
    // Two neighbouring slider positions, texts as the dialog makes them.
    const double base = valueNumber(scene.capacitor->capacitance);
    const QString values[2] = {tweakText(tweakedValue(base, 1)), tweakText(tweakedValue(base, -1))};
    // threads 0: the main window's workers, as many as the CPUs the process may use (taskset).
    const std::unique_ptr<Workers> owned =
        state.range(1) == 0 ? liveWorkers() : std::make_unique<Workers>(static_cast<int>(state.range(1)));
    Workers& workers = *owned;
    scene.workers = &workers;
    scene.mapRenderer->setWorkers(&workers);
    int k = 0;
    double recalcMs = 0.0, paintMs = 0.0;
    std::vector<double> steps;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        scene.capacitor->setPrimaryValue(values[k]);
        updateElementValues(scene.sim.netlist, *scene.capacitor);
        k ^= 1;
        if (!recalculate(scene.model, scene.sim, false, StepScene::request(&workers, true)).ok()) {
            state.SkipWithError("the recalculation failed");
            return;
        }
        recalcMs += msSince(t0);
        const Clock::time_point t2 = Clock::now();
        scene.paintAll();
        paintMs += msSince(t2);
        steps.push_back(msSince(t0));
    }
    const double n = static_cast<double>(state.iterations());
    const double stepMs = median(steps);
    state.counters["step_ms"] = stepMs;
    state.counters["recalc_ms"] = recalcMs / n;
    state.counters["map_build_ms"] = scene.mapBuildMs / n;
    state.counters["paint_all_ms"] = paintMs / n;
    state.counters["paint_hfr_chart_ms"] = scene.hfr.paintMs / n;
    state.counters["paint_vmap_ms"] = scene.vmap.paintMs / n;
    state.counters["paint_impedance_ms"] = scene.impedance.paintMs / n;
    state.counters["paint_gain_ms"] = scene.gain.paintMs / n;
    state.counters["paint_directivity_ms"] = scene.directivity.paintMs / n;
    state.counters["ngspice_bare_ms"] = ngspiceMs;
    state.counters["step_ngspice_ratio"] = ngspiceMs > 0.0 ? stepMs / ngspiceMs : 0.0;
    state.counters["threads_used"] = workers.threads();
}
BENCHMARK(BM_Step2000AllWindows)
    ->ArgNames({"backdrop", "threads"})
    ->Args({1, 0})
    ->Args({1, MaxLiveThreads})
    ->Args({1, 2})
    ->Args({1, 1})
    ->Args({0, MaxLiveThreads})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One window of the step painted whole on one thread, after the step's recalculation: what
// each window's part costs without the other windows' work beside it.
void BM_StepWindowPaint2000(benchmark::State& state)
{
    StepScene scene;
    if (!scene.ok) {
        state.SkipWithError("the three-way example did not load into an active network with a map");
        return;
    }
    Window* windows[] = {&scene.hfr, &scene.vmap, &scene.impedance, &scene.gain, &scene.directivity};
    Window& w = *windows[state.range(0)];
    w.state.backdrop = std::make_shared<BackdropCache>();
    w.state.textWidths = std::make_shared<TextWidths>();
    w.state.wideLines = std::make_shared<WideLines>();
    if (!recalculate(scene.model, scene.sim, false, StepScene::request()).ok()) {
        state.SkipWithError("the recalculation failed");
        return;
    }
    scene.prepare(w);
    const int bands = static_cast<int>(state.range(1));
    std::vector<WideLines> lines(static_cast<std::size_t>(bands));
    for (auto _ : state) {
        for (int k = 0; k < bands; ++k) {
            PaintBand band;
            if (bands > 1) {
                band.rect = QRect(Width * k / bands, 0, Width * (k + 1) / bands - Width * k / bands, Height);
                band.wideLines = &lines[static_cast<std::size_t>(k)];
            }
            QPainter p(&w.image);
            if (bands > 1)
                p.setClipRect(band.rect);
            scene.paint(w, p, band);
        }
    }
}
BENCHMARK(BM_StepWindowPaint2000)
    ->ArgNames({"window", "bands"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1}})
    ->Args({0, 16})
    ->Args({4, 8})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv); // Qwt paints through the widget library
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
