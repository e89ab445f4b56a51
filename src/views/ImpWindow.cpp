/*
 * Sets up the impedance window: it creates the view, reads its stored ranges, picks the toolbar
 * actions and hands the view to the base class.
 */
#include "ImpWindow.h"

#include "ViewImp.h"

#include <QAction>
#include <QToolBar>

namespace qb {

ImpWindow::ImpWindow(Simulation& sim, const ResponseStore& store, const QString& title)
    : ViewWindow(sim, title)
{
    auto* view = new ViewImp(this, sim, store);
    loadRanges(view, title);
    m_toolbar->addAction(m_actDrivers);
    m_toolbar->addAction(m_actTotal);
    m_toolbar->addAction(m_actAmp);
    m_toolbar->addAction(m_actPhase);
    m_toolbar->addAction(m_actAxes);
    m_toolbar->addAction(m_actLabels);
    // setChecked does not emit triggered, so viewPhase does not run.
    m_actPhase->setChecked(true); // the impedance view starts with its phase shown
    setView(view);
    connect(m_actAxes, &QAction::triggered, view, &View::setAxis);
}

} // namespace qb
