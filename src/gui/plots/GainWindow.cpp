/*
 * Builds a plot window around a gain view on the simulation's result store: stored ranges are
 * loaded first, then the toolbar is filled, and setView appends the image actions.
 */
#include "GainWindow.h"

#include "GainView.h"
#include "Simulation.h"

#include <QAction>
#include <QToolBar>

namespace qb {

GainWindow::GainWindow(const Simulation& sim, const QString& title)
    : PlotWindow(sim, title)
{
    auto* view = new GainView(this, sim, sim.resultStore);
    loadRanges(view, title);
    m_toolbar->addAction(m_actAmp);
    m_toolbar->addAction(m_actPhase);
    m_toolbar->addAction(m_actAxes);
    m_toolbar->addAction(m_actLabels);
    setView(view);
    connect(m_actAxes, &QAction::triggered, view, &PlotView::setAxis);
}

} // namespace qb
