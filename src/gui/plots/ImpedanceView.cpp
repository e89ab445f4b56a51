#include "ImpedanceView.h"

#include "ChartRenderer.h"
#include "CurveSelection.h"

namespace qb {

ViewImp::ViewImp(QWidget* parent, const Simulation& sim, const ResponseStore& store)
    : View(parent, sim, store, ViewKindImpedance)
{
}

bool ViewImp::acceptCurve(const ResponseCurve& c) const { return acceptImpCurve(m_state, c); }

void ViewImp::paintPlot(QPainter& p)
{
    if (m_state.curves.empty())
        updateCurves(false);
    paintImpedance(p, m_state, m_scales);
}

} // namespace qb
