// The result pictures of the three-way example at 2000 grid points, 1000 x 500, against
// references drawn before the renderers were made faster: a faster repaint must not change
// what the user sees. A pixel counts as changed when one of its colour channels differs by more
// than PixelTolerance; at most MaxChangedShare of the pixels may change. With QB_WRITE_PICTURES
// set to a folder the test writes its renders there instead (to draw new references).

#include "FramePaint.h"
#include "LineRaster.h"
#include "PlotFrame.h"
#include "PlotState.h"
#include "ProjectFile.h"
#include "Recalc.h"
#include "SchematicModel.h"
#include "Simulation.h"
#include "ViewImage.h"
#include "TweakValue.h"
#include "CurveSelection.h"
#include "Netlist.h"
#include "PlotScales.h"
#include "PolarMap.h"
#include "PolarMapRenderer.h"
#include "SchematicItems.h"
#include "Workers.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

namespace qb {
namespace {

constexpr int PixelTolerance = 16;
constexpr double MaxChangedShare = 0.005;

// Share of pixels whose colours differ by more than the tolerance in some channel; 1 when the
// sizes differ.
double changedShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    long changed = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            const int d = std::max({std::abs(qRed(p[c]) - qRed(q[c])), std::abs(qGreen(p[c]) - qGreen(q[c])),
                                    std::abs(qBlue(p[c]) - qBlue(q[c]))});
            changed += d > PixelTolerance;
        }
    }
    return static_cast<double>(changed) / (static_cast<double>(x.width()) * x.height());
}

// The three-way example at 2000 grid points with every curve computed.
struct ThreeWay {
    Simulation sim{[] {
        SimSettings s;
        s.freqPoints = 2000;
        return s;
    }()};
    SchematicModel model;
    bool active = false;

    ThreeWay()
    {
        sim.ensureTotals();
        active = loadProject(model, sim, QStringLiteral(QB_EXAMPLES "/three-way/three-way.xvr")).ok()
            && recalculate(model, sim, true, RecalcRequest::allCurves()).ok() && sim.solver.networkActive;
    }
};

// The first frame of every window painted on several threads at once, with no paint before it
// on any thread: nothing the painters share (pens, fonts, the views' caches) may be made lazily
// by one of them while another uses it (ThreadSanitizer runs this in a process of its own, so
// that it is the first paint). Each band also comes out as one paint of the whole does.
TEST(ViewPictures, FirstFrameOnSeveralThreadsIsTheWholePicture)
{
    ThreeWay w;
    ASSERT_TRUE(w.active);
    const QSize size(700, 300);
    constexpr int Bands = 6;
    struct Window {
        PlotState state;
        const ResponseStore* store;
        QImage image;
        std::vector<WideLines> lines{Bands};
    };
    std::vector<std::unique_ptr<Window>> windows;
    for (const ViewKind kind : {ViewKind::Response, ViewKind::Gain, ViewKind::Impedance, ViewKind::Directivity}) {
        for (const bool phase : {false, true}) {
            auto win = std::make_unique<Window>();
            win->state =
                makePlotState(kind, kind == ViewKind::Response ? std::optional<Plane>(Plane::V) : std::nullopt);
            win->state.showPhase = phase;
            win->state.showLabels = true;
            win->state.backdrop = std::make_shared<BackdropCache>();
            win->state.wideLines = std::make_shared<WideLines>();
            win->state.textWidths = std::make_shared<TextWidths>();
            win->store = kind == ViewKind::Impedance ? &w.sim.impedanceStore : &w.sim.resultStore;
            win->image = QImage(size, QImage::Format_RGB32);
            windows.push_back(std::move(win));
        }
    }
    Workers workers(8);
    workers.run(windows.size() * Bands, [&](std::size_t k) {
        Window& win = *windows[k / Bands];
        const int b = static_cast<int>(k % Bands);
        PaintBand band;
        const int left = size.width() * b / Bands, right = size.width() * (b + 1) / Bands;
        band.rect = QRect(left, 0, right - left, size.height());
        band.wideLines = &win.lines[std::size_t(b)];
        QImage view(win.image.bits(), size.width(), size.height(), win.image.bytesPerLine(), win.image.format());
        QPainter p(&view);
        p.setClipRect(band.rect);
        paintView(p, w.sim, *win.store, win.state, size, band);
    });
    for (std::size_t k = 0; k < windows.size(); ++k) {
        PlotState serial = windows[k]->state;
        serial.backdrop.reset();
        serial.wideLines.reset();
        serial.textWidths.reset();
        EXPECT_EQ(windows[k]->image, renderViewImage(w.sim, *windows[k]->store, serial, size)) << "window " << k;
    }
}

TEST(ViewPictures, ThreeWayAsDrawnBefore)
{
    ThreeWay w;
    ASSERT_TRUE(w.active);
    const Simulation& sim = w.sim;

    struct Case {
        const char* file;
        ViewKind kind;
        std::optional<Plane> plane;
        int mode;
        bool phase;
    } const cases[] = {
        {"hfr-phase", ViewKind::Response, Plane::H, 0, true}, // every angle with its phase
        {"vmap", ViewKind::Response, Plane::V, 1, false},
        {"hmap", ViewKind::Response, Plane::H, 1, false},
        {"impedance", ViewKind::Impedance, std::nullopt, 0, true},
        {"gain", ViewKind::Gain, std::nullopt, 0, false},
        {"directivity", ViewKind::Directivity, std::nullopt, 0, false},
    };
    const QSize size(1000, 500);
    const QString writeTo = qEnvironmentVariable("QB_WRITE_PICTURES");
    for (const Case& c : cases) {
        PlotState s = makePlotState(c.kind, c.plane);
        s.mode = ViewMode(c.mode);
        s.showPhase = c.phase;
        const ResponseStore& store = c.kind == ViewKind::Impedance ? sim.impedanceStore : sim.resultStore;
        const QImage image = renderViewImage(sim, store, s, size);
        // The grid and labels and the wide lines' coverage kept between repaints: drawn into the
        // caches, then taken from them.
        s.backdrop = std::make_shared<BackdropCache>();
        s.textWidths = std::make_shared<TextWidths>();
        s.wideLines = std::make_shared<WideLines>();
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(renderViewImage(sim, store, s, size), image) << c.file << " pass " << pass;
        // Painted in bands, each clipped to its columns with coverage of its own, as a chart's
        // window is painted on several threads: the same image to the bit.
        if (c.mode == 1) { // a map is painted whole, its build, image and contours by runs of rows
            Workers workers(4);
            QImage shared(size, image.format());
            QPainter p(&shared);
            paintView(p, sim, store, s, size, PaintBand(), &workers);
            p.end();
            EXPECT_EQ(shared, image) << c.file << " on several threads";
        }
        for (const bool legend : {s.showLabels, !s.showLabels}) { // legend entries left out beside a band
            PlotState shown = s;
            shown.showLabels = legend;
            const QImage whole = legend != s.showLabels ? renderViewImage(sim, store, shown, size) : image;
            for (int bands : {3, 8}) {
                if (c.mode == 1)
                    break;
                QImage banded(size, image.format());
                std::vector<WideLines> lines(static_cast<std::size_t>(bands));
                for (int k = 0; k < bands; ++k) {
                    PaintBand band;
                    const int left = size.width() * k / bands, right = size.width() * (k + 1) / bands;
                    band.rect = QRect(left, 0, right - left, size.height());
                    band.wideLines = &lines[static_cast<std::size_t>(k)];
                    for (int pass = 0; pass < 2; ++pass) { // the coverage drawn, then taken
                        QPainter p(&banded);
                        p.setClipRect(band.rect);
                        paintView(p, sim, store, shown, size, band);
                    }
                }
                EXPECT_EQ(banded, whole) << c.file << " in " << bands << " bands"
                                         << (legend ? ", with the legend" : "");
            }
        }
        const QString name = QString::fromLatin1(c.file) + QStringLiteral(".png");
        if (!writeTo.isEmpty()) {
            EXPECT_TRUE(QDir().mkpath(writeTo) && image.save(QDir(writeTo).filePath(name), "PNG"));
            continue;
        }
        const QImage reference(QStringLiteral(QB_TEST_DATA "/pictures/") + name);
        ASSERT_FALSE(reference.isNull()) << c.file;
        EXPECT_LE(changedShare(image, reference), MaxChangedShare) << c.file;
    }
}

// A map renderer that keeps its image and contour lines from one paint to the next shows the
// map as painted anew after every step: with them made ahead of the paint (prepare), and
// without, when the map was built again since.
TEST(ViewPictures, MapKeptBetweenStepsIsTheMapPaintedAnew)
{
    ThreeWay w;
    ASSERT_TRUE(w.active);
    Simulation& sim = w.sim;
    SchematicModel& model = w.model;
    PartItem* capacitor = nullptr;
    for (const auto& part : model.parts)
        if (!capacitor && part->kind == ItemKind::Capacitor)
            capacitor = part.get();
    ASSERT_NE(capacitor, nullptr);

    const QSize size(1000, 500);
    PlotState s = makePlotState(ViewKind::Response, Plane::V);
    s.mode = ViewMode::PolarMap;
    s.angleLabels = sim.resultStore.anglesV.labels;
    s.curves = collectCurves(sim.resultStore, [&s](const ResponseCurve& c) { return acceptCurveOfKind(s, c); });
    const PlotScales scales = computeScales(s, size.width(), size.height(), &sim.grid());
    PolarMap map(sim.polarMapAnglePoints(), static_cast<int>(sim.gridSize()));
    map.computeRows(sim.resultStore.anglesV);
    map.build(sim.resultStore, Plane::V);
    PolarMapRenderer renderer(map);
    renderer.applyMapOptions(map.options);
    Workers workers(3);
    renderer.setWorkers(&workers);
    const auto paintKept = [&] {
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        renderer.paint(p, s, scales, sim.grid());
        return image;
    };
    paintKept();
    // The builds fill only the columns the paint reads, as the view asks: fewer than the grid's
    // 2000, the pictures the same.
    const std::vector<int> read = renderer.columnsRead();
    std::set<int> distinct(read.begin(), read.end());
    EXPECT_GT(distinct.size(), 100u);
    EXPECT_LT(distinct.size(), sim.gridSize() * 3 / 4);

    const double base = valueNumber(capacitor->capacitance);
    for (const int step : {1, 2, -1}) {
        capacitor->setPrimaryValue(tweakText(tweakedValue(base, step)));
        updateElementValues(sim.netlist, *capacitor);
        ASSERT_TRUE(recalculate(model, sim, false, RecalcRequest::allCurves()).ok());
        map.wantColumns(renderer.columnsRead());
        map.build(sim.resultStore, Plane::V, &workers);
        const bool prepared = step != 2;
        if (prepared)
            renderer.prepare();
        EXPECT_EQ(paintKept(), renderViewImage(sim, sim.resultStore, s, size))
            << "step " << step << (prepared ? ", prepared" : ", not prepared");
    }
    // A paint of another size after a build of the last paint's columns fills the columns it
    // reads besides.
    const QSize wider(1400, 450);
    const PlotScales wide = computeScales(s, wider.width(), wider.height(), &sim.grid());
    QImage image(wider, QImage::Format_RGB32);
    {
        QPainter p(&image);
        renderer.paint(p, s, wide, sim.grid());
    }
    EXPECT_EQ(image, renderViewImage(sim, sim.resultStore, s, wider));
}

// Repaints of several charts at once on the workers, cut into bands that follow what each band
// cost the last time (their edges move from one repaint to the next), give the pictures one
// paint of each whole gives.
TEST(ViewPictures, RepaintsInBandsOfEqualCostAreTheWholePictures)
{
    ThreeWay w;
    ASSERT_TRUE(w.active);
    const QSize size(1000, 500);
    struct Chart {
        PlotState state;
        const ResponseStore* store;
        QImage image;
        std::vector<std::unique_ptr<WideLines>> bandLines;
        FrameCost cost;
    };
    std::vector<std::unique_ptr<Chart>> charts;
    for (const ViewKind kind : {ViewKind::Response, ViewKind::Directivity, ViewKind::Impedance}) {
        auto chart = std::make_unique<Chart>();
        Chart& c = *chart;
        c.state = makePlotState(kind, kind == ViewKind::Response ? std::optional<Plane>(Plane::H) : std::nullopt);
        c.state.showPhase = kind != ViewKind::Directivity;
        c.state.backdrop = std::make_shared<BackdropCache>();
        c.state.wideLines = std::make_shared<WideLines>();
        c.state.textWidths = std::make_shared<TextWidths>();
        c.store = kind == ViewKind::Impedance ? &w.sim.impedanceStore : &w.sim.resultStore;
        c.image = QImage(size, QImage::Format_RGB32); // as renderViewImage paints
        charts.push_back(std::move(chart));
    }
    std::vector<QImage> whole;
    for (const auto& c : charts)
        whole.push_back(renderViewImage(w.sim, *c->store, c->state, size));
    Workers workers(6);
    std::vector<std::vector<int>> edges;
    for (int repaint = 0; repaint < 5; ++repaint) {
        std::vector<FrameJob> jobs;
        for (const auto& chart : charts) {
            Chart& c = *chart;
            FrameJob job;
            job.image = &c.image;
            job.banded = true;
            job.paint = [&w, &c, size](QPainter& p, const PaintBand& band) {
                paintView(p, w.sim, *c.store, c.state, size, band);
            };
            job.bandLines = &c.bandLines;
            job.cost = &c.cost;
            jobs.push_back(std::move(job));
        }
        paintFrames(jobs, &workers);
        for (std::size_t k = 0; k < charts.size(); ++k) {
            EXPECT_EQ(charts[k]->image, whole[k]) << "chart " << k << ", repaint " << repaint;
            edges.push_back(charts[k]->cost.edges);
        }
    }
    EXPECT_GT(std::count_if(edges.begin(), edges.end(), [](const std::vector<int>& e) { return e.size() > 2; }), 0)
        << "some repaint was cut into bands";
}

// A drag's steps, solved from its first step (RecalcRequest::live), show what full solves of
// the same values show, and the solve after the drag shows it to the bit.
TEST(ViewPictures, DragStepsShowWhatFullSolvesShow)
{
    ThreeWay dragged, solved;
    ASSERT_TRUE(dragged.active && solved.active);
    const auto firstCapacitor = [](SchematicModel& model) -> PartItem* {
        for (const auto& part : model.parts)
            if (part->kind == ItemKind::Capacitor)
                return part.get();
        return nullptr;
    };
    PartItem* capacitors[2] = {firstCapacitor(dragged.model), firstCapacitor(solved.model)};
    ASSERT_TRUE(capacitors[0] && capacitors[1]);
    const auto pictures = [](const Simulation& sim) {
        std::vector<QImage> images;
        for (const ViewKind kind : {ViewKind::Response, ViewKind::Impedance, ViewKind::Gain, ViewKind::Directivity}) {
            PlotState s =
                makePlotState(kind, kind == ViewKind::Response ? std::optional<Plane>(Plane::H) : std::nullopt);
            s.showPhase = kind != ViewKind::Directivity;
            images.push_back(renderViewImage(sim, kind == ViewKind::Impedance ? sim.impedanceStore : sim.resultStore, s,
                                             QSize(1000, 500)));
        }
        return images;
    };

    const double base = valueNumber(capacitors[0]->capacitance);
    RecalcRequest drag = RecalcRequest::allCurves();
    drag.live = true;
    for (const int step : {1, 2, 5, -3, -20}) {
        for (int k = 0; k < 2; ++k) {
            capacitors[k]->setPrimaryValue(tweakText(tweakedValue(base, step)));
            updateElementValues((k == 0 ? dragged : solved).sim.netlist, *capacitors[k]);
        }
        ASSERT_TRUE(recalculate(dragged.model, dragged.sim, false, drag).ok());
        ASSERT_TRUE(recalculate(solved.model, solved.sim, false, RecalcRequest::allCurves()).ok());
        const std::vector<QImage> a = pictures(dragged.sim), b = pictures(solved.sim);
        for (std::size_t v = 0; v < a.size(); ++v)
            EXPECT_LE(changedShare(a[v], b[v]), MaxChangedShare) << "step " << step << " view " << v;
    }
    EXPECT_GE(dragged.sim.solver.live.element, 0) << "the drag was followed";
    ASSERT_TRUE(recalculate(dragged.model, dragged.sim, false, RecalcRequest::allCurves()).ok());
    EXPECT_TRUE(pictures(dragged.sim) == pictures(solved.sim)) << "the solve after the drag";
}

} // namespace
} // namespace qb
