#include "GainView.h"

#include "ChartRenderer.h"
#include "CurveSelection.h"

namespace qb {

ViewGain::ViewGain(QWidget* parent, const Simulation& sim, const ResponseStore& store)
    : View(parent, sim, store, ViewKindGain)
{
}

bool ViewGain::acceptCurve(const ResponseCurve& c) const { return acceptGainCurve(m_state, c); }

void ViewGain::paintPlot(QPainter& p)
{
    // The gain list follows the store at every repaint.
    updateCurves(false);
    paintGain(p, m_state, m_scales);
}

} // namespace qb
