#include "GainView.h"

#include "ChartRenderer.h"
#include "CurveSelection.h"

namespace qb {

GainView::GainView(QWidget* parent, const Simulation& sim, const ResponseStore& store)
    : PlotView(parent, sim, store, ViewKind::Gain)
{
}

bool GainView::acceptCurve(const ResponseCurve& c) const { return acceptGainCurve(m_state, c); }

void GainView::paintPlot(QPainter& p)
{
    // The gain list follows the store at every repaint.
    updateCurves(false);
    paintGain(p, m_state, m_scales);
}

} // namespace qb
