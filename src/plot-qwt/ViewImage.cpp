/*
 * Gathers a view's curves, angle labels and network state from the simulation and its store into a
 * PlotState, computes the scales from it and hands both to the painter of that view kind. The
 * image and band entry points share this one path, and the state is taken by value, so filling it
 * leaves the caller's copy alone. The curve entries are pointers into the store, which must stay
 * alive and unchanged while painting. The two file writers build their bytes in memory first and
 * write them afterwards.
 */
#include "ViewImage.h"

#include "FileWriting.h"

#include "ChartRenderer.h"
#include "CurveSelection.h"
#include "Directivity.h"
#include "DirectivityRenderer.h"
#include "PlotScales.h"
#include "PlotState.h"
#include "PolarMap.h"
#include "PolarMapRenderer.h"
#include "TimeRenderer.h"
#include "Simulation.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>

namespace qb {

void collectDirectivityView(const Simulation& sim, const ResponseStore& store, PlotState& state)
{
    using C = DirectivityCurve;
    // The state may come in with curves from an earlier collection, so both the list and the
    // reference pointer are reset before filling.
    state.curves.clear();
    state.dir.onAxis = nullptr;
    for (C c : allDirectivityCurves()) {
        const bool bounce =
            c == C::Floor || c == C::Ceiling || c == C::FrontWall || c == C::SideWall || c == C::RearWall;
        // A curve is passed over when the store lacks it, when it is not valid, or when its
        // display block does not point back to the curve itself. Bounces also need the state's
        // switch.
        const ResponseCurve* curve = store.find(directivityKey(c));
        if (!curve || !curve->valid || curve->display.curve != curve || (bounce && !state.dir.bounces))
            continue;
        state.curves.push_back(&curve->display);
        if (c == C::OnAxis)
            state.dir.onAxis = &curve->display;
    }
    // The report lists the mirrored planes first.
    const DirectivityReport& report = sim.directivity.report();
    // Each mirrored plane accounts for one leading note: with H mirrored alone and three notes,
    // just the first is copied. The minimum keeps the end iterator inside a shorter list.
    const std::size_t mirrored = (report.mirroredH ? 1u : 0u) + (report.mirroredV ? 1u : 0u);
    state.dir.notes.assign(report.notes.begin(), report.notes.begin() + std::min(mirrored, report.notes.size()));
}

QImage renderViewImage(const Simulation& sim, const ResponseStore& store, PlotState state, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    paintView(p, sim, store, std::move(state), size);
    return image;
}

void paintView(QPainter& p, const Simulation& sim, const ResponseStore& store, PlotState state, QSize size,
               const PaintBand& band, Workers* workers)
{
    state.networkActive = sim.solver.networkActive;
    state.inactiveReason = sim.solver.inactiveReason;
    // A state without a plane falls to the horizontal angles here.
    const AngleSet& angles = state.plane == Plane::V ? store.anglesV : store.anglesH;
    state.angleLabels = angles.labels;
    if (state.viewKind == ViewKind::Directivity)
        collectDirectivityView(sim, store, state);
    else
        state.curves = collectCurves(store, [&state](const ResponseCurve& c) { return acceptCurveOfKind(state, c); });
    const PlotScales scales = computeScales(state, size.width(), size.height(), &sim.grid());

    switch (state.viewKind) {
    case ViewKind::Impedance: paintImpedance(p, state, scales, band); break;
    case ViewKind::Gain: paintGain(p, state, scales, band); break;
    case ViewKind::Time: paintTime(p, state, scales, band); break;
    case ViewKind::Directivity: paintDirectivity(p, state, scales, band); break;
    default:
        if (state.mode == ViewMode::PolarMap && state.plane) {
            // The map is declared before the renderer that refers to it, so it is destroyed after
            // it. Rows are computed before the build, and the options are applied before painting.
            PolarMap map(sim.polarMapAnglePoints(), static_cast<int>(sim.gridSize()));
            map.computeRows(angles);
            map.build(store, *state.plane, workers);
            PolarMapRenderer renderer(map);
            renderer.applyMapOptions(map.options);
            renderer.setWorkers(workers);
            renderer.paint(p, state, scales, sim.grid(), band);
        } else {
            paintFrChart(p, state, scales, band);
        }
        break;
    }
}

bool writePngPicture(const QString& path, const QImage& image)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    return image.save(&bytes, "PNG") && writeFileWhole(path, bytes.data()).isEmpty();
}

bool writeSvgPicture(const QString& path, QSize size, const QString& title, const std::function<void(QPainter&)>& paint)
{
    // Made in memory, then written whole: the generator reports no write errors, and a link in
    // the folder is replaced, not written through.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(96); // one picture pixel is one CSS pixel in browsers and editors
    svg.setTitle(title);
    {
        // The painter's scope ends before the buffer is read, because the generator completes the
        // SVG document when painting ends.
        QPainter p(&svg);
        paint(p);
    }
    return writeFileWhole(path, file.data()).isEmpty();
}

} // namespace qb
