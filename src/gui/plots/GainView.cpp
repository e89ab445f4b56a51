/*
 * Draws the curves of a response store that acceptGainCurve lets through, using the gain renderer;
 * the list is rebuilt once per frame, before any band of it is painted.
 */
#include "GainView.h"

#include "ChartRenderer.h"
#include "CurveSelection.h"

namespace qb {

GainView::GainView(QWidget* parent, const Simulation& sim, const ResponseStore& store)
    : PlotView(parent, sim, store, ViewKind::Gain)
{ }

bool GainView::acceptCurve(const ResponseCurve& c) const { return acceptGainCurve(m_state, c); }

void GainView::preparePlot()
{
    // The gain list follows the store at every repaint.
    updateCurves(false);
}

void GainView::paintPlot(QPainter& p, const PaintBand& band) { paintGain(p, m_state, m_scales, band); }

bool GainView::paintsInBands() const { return true; }

} // namespace qb
