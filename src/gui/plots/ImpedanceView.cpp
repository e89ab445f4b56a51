/*
 * Draws the impedance curves of a store that acceptImpCurve lets through, using the impedance
 * renderer.
 */
#include "ImpedanceView.h"

#include "ChartRenderer.h"
#include "CurveSelection.h"

namespace qb {

ImpedanceView::ImpedanceView(QWidget* parent, const Simulation& sim, const ResponseStore& store)
    : PlotView(parent, sim, store, ViewKind::Impedance)
{ }

bool ImpedanceView::acceptCurve(const ResponseCurve& c) const { return acceptImpCurve(m_state, c); }

void ImpedanceView::preparePlot()
{
    // A filled list is kept here, since prepareFrame has already rebuilt one the store's
    // generation made stale.
    if (m_state.curves.empty())
        updateCurves(false);
}

void ImpedanceView::paintPlot(QPainter& p, const PaintBand& band) { paintImpedance(p, m_state, m_scales, band); }

bool ImpedanceView::paintsInBands() const { return true; }

} // namespace qb
