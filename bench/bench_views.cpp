// The polar map build and the repaints of a map and a chart with 13 angles into an 800 x 400
// image, at 400 and 2000 grid points.
#include "Simulation.h"
#include "ChartRenderer.h"
#include "LineRaster.h"
#include "PlotFrame.h"
#include "CurveSelection.h"
#include "PlotScales.h"
#include "PlotState.h"
#include "PolarMap.h"
#include "PolarMapRenderer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>

using namespace qb;

namespace {

constexpr int Width = 800;
constexpr int Height = 400;

// A solved two-way system measured at 13 angles of plane H: net responses and totals in
// display form, the way the recalculation leaves them.
struct Scene {
    std::unique_ptr<Simulation> sim;
    PlotState state;
    PlotScales scales;
    std::unique_ptr<PolarMap> map;

    explicit Scene(int points)
    {
        SimSettings settings;
        settings.freqPoints = points;
        sim = std::make_unique<Simulation>(settings);
        ResponseStore& store = sim->resultStore;
        AngleSet set;
        set.minimum = 0;
        set.maximum = 180;
        set.range = 180;
        const FrequencyGrid& grid = sim->grid();
        // Thirteen steps of 15 degrees run from 0 to 180, the same ends that the angle set above
        // gives to mapRow.
        for (int k = 0; k < 13; ++k) {
            const double angle = k * 15.0;
            const std::string label = keys::angleLabel(angle);
            // Off-axis loss grows with the square of the angle: 0 on axis, 1 at 90 degrees, 4 at
            // 180. At 6000 Hz and 90 degrees the level below is thus multiplied by exp(-1), about
            // 0.37.
            const double spread = std::pow(angle / 90.0, 2);
            // This reference stays in use while the driver loop asks the store for further curves,
            // so it relies on the store not moving a curve when another is added.
            ResponseCurve& total = store.curve(keys::total(Plane::H, label));
            total.kind = CurveKind::TotalH;
            total.plane = Plane::H;
            total.lineWidth = 2;
            total.polarRow = mapRow(angle, set, sim->polarMapAnglePoints());
            // Zeros over the whole grid, because the driver loop adds into these values instead of
            // assigning them.
            total.values.assign(grid.size(), Complex());
            for (const char* driver : {"Woofer", "Tweeter"}) {
                ResponseCurve& net = store.curve(keys::netResponse(driver, Plane::H, label));
                net.kind = CurveKind::NetH;
                net.plane = Plane::H;
                net.colour = QColor(40, 40, 160);
                net.values.resize(grid.size());
                // The sign picks the filter: positive gives a low-pass, negative a high-pass at
                // the same 2500 Hz. The two slopes are powers that add up to 1 at each frequency:
                // 0.5 and 0.5 at 2500 Hz, about 0.06 and 0.94 at 5000 Hz.
                const double corner = driver[0] == 'W' ? 2500.0 : -2500.0;
                for (std::size_t i = 0; i < grid.size(); ++i) {
                    const double f = grid[i];
                    const double slope =
                        corner > 0 ? 1.0 / (1.0 + std::pow(f / corner, 4)) : 1.0 / (1.0 + std::pow(-corner / f, 4));
                    // The square root turns power into amplitude. Both drivers get the same phase,
                    // so they add without cancelling: at 2500 Hz on axis, 0.707 + 0.707 gives a
                    // total of about 1.414.
                    net.values[i] = std::polar(std::sqrt(slope) * std::exp(-spread * f / 6000.0), -f / 3000.0);
                    total.values[i] += net.values[i];
                }
                net.touch();
            }
            total.touch();
        }
        rebuildAngleSets(store);
        updateDisplay(store, sim->SPLref());
        // Set by hand, since the curves were filled in directly and no network was solved here.
        sim->solver.networkActive = true;

        state = makePlotState(ViewKind::Response, Plane::H);
        state.ampMin = 50;
        state.ampMax = 100;
        state.showPhase = true;
        state.angleLabels = store.anglesH.labels;
        // The filter reads the state, so the view's plane, options and angle labels have to be in
        // place before the curves are collected.
        state.curves = collectCurves(store, [this](const ResponseCurve& c) { return acceptFrCurve(state, c); });
        scales = computeScales(state, Width, Height, &grid);
        map = std::make_unique<PolarMap>(sim->polarMapAnglePoints(), static_cast<int>(grid.size()));
        // Totals and rows are prepared once here, so the build benchmark repeats only the last
        // step and the paint benchmark starts with a finished map.
        map->updateTotals(store, Plane::H);
        map->computeRows(store.anglesH);
        map->build(store, Plane::H);
    }
};

void BM_BuildMap(benchmark::State& st)
{
    Scene scene(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        scene.map->build(scene.sim->resultStore, Plane::H);
        benchmark::DoNotOptimize(scene.map->raster().values.data());
    }
}

void BM_PaintMap(benchmark::State& st)
{
    Scene scene(static_cast<int>(st.range(0)));
    PolarMapRenderer renderer(*scene.map);
    renderer.applyMapOptions(scene.map->options);
    QImage img(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        // The painter is created and ended within each pass, so its set-up counts towards the
        // measured time.
        QPainter p(&img);
        renderer.paint(p, scene.state, scene.scales, scene.sim->grid());
    }
}

// Arguments: grid size, bands of columns painted one after the other (what each band's paint
// adds to the whole image's). The grid, labels and wide lines are kept as a view keeps them.
void BM_PaintChart(benchmark::State& st)
{
    Scene scene(static_cast<int>(st.range(0)));
    const int bands = static_cast<int>(st.range(1));
    scene.state.backdrop = std::make_shared<BackdropCache>();
    scene.state.textWidths = std::make_shared<TextWidths>();
    scene.state.wideLines = std::make_shared<WideLines>();
    // One entry per band, kept across iterations. The vector has its full size before the loop
    // takes pointers into it, so they stay valid.
    std::vector<WideLines> lines(static_cast<std::size_t>(bands));
    QImage img(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        for (int k = 0; k < bands; ++k) {
            PaintBand band;
            band.wideLines = &lines[static_cast<std::size_t>(k)];
            // The width is the difference of two rounded edges, so the bands meet without gap or
            // overlap even when 800 does not divide evenly: three bands would be 266, 267 and 267
            // wide. A single band keeps the default rectangle and paints unclipped.
            if (bands > 1)
                band.rect = QRect(Width * k / bands, 0, Width * (k + 1) / bands - Width * k / bands, Height);
            QPainter p(&img);
            if (bands > 1)
                p.setClipRect(band.rect);
            paintFrChart(p, scene.state, scene.scales, band);
        }
    }
    st.counters["curves"] = static_cast<double>(scene.state.curves.size());
}

} // namespace

BENCHMARK(BM_BuildMap)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintMap)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintChart)
    ->ArgNames({"N", "bands"})
    ->Args({400, 1})
    ->Args({2000, 1})
    ->Args({2000, 8})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform when constructed. A platform
    // already chosen in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv); // Qwt paints through the widget library
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
