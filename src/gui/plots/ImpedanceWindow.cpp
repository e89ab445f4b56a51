/*
 * Builds a plot window around an impedance view on the simulation's impedance store, with switches
 * for drivers, total, amplitude, phase and labels.
 */
#include "ImpedanceWindow.h"

#include "ImpedanceView.h"
#include "Simulation.h"

#include <QAction>
#include <QToolBar>

namespace qb {

ImpedanceWindow::ImpedanceWindow(const Simulation& sim, const QString& title)
    : PlotWindow(sim, title)
{
    auto* view = new ImpedanceView(this, sim, sim.impedanceStore);
    loadRanges(view, title);
    m_toolbar->addAction(m_actDrivers);
    m_toolbar->addAction(m_actTotal);
    m_toolbar->addAction(m_actAmp);
    m_toolbar->addAction(m_actPhase);
    m_toolbar->addAction(m_actAxes);
    m_toolbar->addAction(m_actLabels);
    // setChecked does not emit triggered, so viewPhase does not run and flip the flag in the view.
    m_actPhase->setChecked(true); // the impedance view starts with its phase shown
    setView(view);
    connect(m_actAxes, &QAction::triggered, view, &PlotView::setAxis);
}

} // namespace qb
