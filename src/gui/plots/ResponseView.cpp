/*
 * Draws one plane's frequency responses either as a curve chart or as a polar map. Data reaches
 * the map in steps: updateCurves gathers the totals, buildMap fills the map from them, and
 * paintPlot hands the drawing to the renderer. The renderer exists only after the first switch to
 * map mode, and until then updateCurves leaves the map's totals alone.
 */
#include "ResponseView.h"

#include "ChartRenderer.h"
#include "CurveSelection.h"
#include "PolarMapRenderer.h"
#include "Simulation.h"

namespace qb {

ResponseView::ResponseView(QWidget* parent, const Simulation& sim, const ResponseStore& store, Plane plane)
    : PlotView(parent, sim, store, ViewKind::Response, plane)
    , m_map(sim.polarMapAnglePoints(), static_cast<int>(sim.gridSize()))
{
    computeMapRows();
}

// Defined here because the unique_ptr member needs the complete PolarMapRenderer, which the header
// only declares.
ResponseView::~ResponseView() = default;

bool ResponseView::acceptCurve(const ResponseCurve& c) const { return acceptFrCurve(m_state, c); }

void ResponseView::setWorkers(Workers* workers)
{
    PlotView::setWorkers(workers);
    if (m_mapRenderer)
        m_mapRenderer->setWorkers(workers);
}

int ResponseView::updateCurves(bool repaint)
{
    const int n = PlotView::updateCurves(false);
    if (m_mapRenderer)
        m_map.updateTotals(m_store, *m_state.plane);
    if (repaint)
        update();
    return n;
}

void ResponseView::setMode(ViewMode mode)
{
    m_state.mode = mode;
    if (mode != ViewMode::PolarMap)
        return;
    // The renderer has to exist before updateCurves below, which gathers the totals only when
    // there is one.
    if (!m_mapRenderer) {
        m_mapRenderer = std::make_unique<PolarMapRenderer>(m_map);
        m_mapRenderer->setWorkers(m_workers);
    }
    applyMapOptions();
    updateCurves(false);
    buildMap();
}

void ResponseView::buildMap()
{
    // Only the columns the last paint read: a dense grid has more columns than the map pixels.
    if (m_mapRenderer)
        m_map.wantColumns(m_mapRenderer->columnsRead());
    m_map.build(m_store, *m_state.plane, m_workers);
    m_mapStale = false;
}

void ResponseView::applyMapOptions()
{
    if (m_mapRenderer)
        m_mapRenderer->applyMapOptions(m_map.options);
}

void ResponseView::computeMapRows()
{
    m_map.computeRows(m_state.plane == Plane::V ? m_store.anglesV : m_store.anglesH);
}

void ResponseView::preparePlot()
{
    if (m_state.curves.empty() && m_state.options.autoRefresh)
        updateCurves(false);
    // A stale mark set in chart mode stays until the map is built, so no work goes into a map that
    // is not shown.
    if (m_state.mode == ViewMode::PolarMap && m_mapStale) {
        buildMap();
        if (m_mapRenderer)
            m_mapRenderer->prepare();
    }
}

void ResponseView::paintPlot(QPainter& p, const PaintBand& band)
{
    if (m_state.mode == ViewMode::PolarMap) {
        if (m_mapRenderer)
            m_mapRenderer->paint(p, m_state, m_scales, m_sim.grid(), band);
        return;
    }
    paintFrChart(p, m_state, m_scales, band);
}

bool ResponseView::paintsInBands() const { return m_state.mode != ViewMode::PolarMap; }

} // namespace qb
