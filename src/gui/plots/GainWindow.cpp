/*
 * Sets up the gain plot window: the view gets its stored ranges, the toolbar its actions, and the
 * axes action opens the view's range dialog.
 */
#include "GainWindow.h"

#include "GainView.h"

#include <QAction>
#include <QToolBar>

namespace qb {

GainWindow::GainWindow(Simulation& sim, const ResponseStore& store, const QString& title)
    : PlotWindow(sim, title)
{
    auto* view = new GainView(this, sim, store);
    loadRanges(view, title);
    m_toolbar->addAction(m_actAmp);
    m_toolbar->addAction(m_actPhase);
    m_toolbar->addAction(m_actAxes);
    m_toolbar->addAction(m_actLabels);
    setView(view);
    connect(m_actAxes, &QAction::triggered, view, &PlotView::setAxis);
}

} // namespace qb
