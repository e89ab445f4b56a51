#include "DirectivityView.h"

#include "DirectivityRenderer.h"
#include "ViewImage.h"

namespace qb {

DirectivityView::DirectivityView(QWidget* parent, const Simulation& sim, const ResponseStore& store)
    : PlotView(parent, sim, store, ViewKind::Directivity)
{ }

int DirectivityView::updateCurves(bool repaint)
{
    PlotView::updateCurves(false); // the network state, and the store's generation noted
    collectDirectivityView(m_sim, m_store, m_state);
    if (repaint)
        update();
    return static_cast<int>(m_state.curves.size());
}

void DirectivityView::preparePlot()
{
    // A dozen look-ups: the list follows the store (curves that became available or not) at
    // every repaint.
    updateCurves(false);
}

void DirectivityView::paintPlot(QPainter& p, const PaintBand& band) { paintDirectivity(p, m_state, m_scales, band); }

bool DirectivityView::paintsInBands() const { return true; }

} // namespace qb
