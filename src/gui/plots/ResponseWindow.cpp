/*
 * Puts a frequency response view under a toolbar that switches between chart and polar map, picks
 * the polar angle and opens the options. The window keeps no plot data itself: the view holds the
 * mode, the curves and the options, and the slots here change them and ask for a repaint. A
 * refresh after a recalculation updates the note on angles without a total and, when asked,
 * refills the selector from the store's angles.
 */
#include "ResponseWindow.h"

#include "ResponseOptionsDialog.h"
#include "ResponseView.h"
#include "Simulation.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QSignalBlocker>
#include <QToolBar>

namespace qb {

ResponseWindow::ResponseWindow(const Simulation& sim, Plane plane, const QString& title,
                               std::function<void()> modeChanged)
    : PlotWindow(sim, title)
    , m_store(sim.resultStore)
    , m_plane(plane)
    , m_modeChanged(std::move(modeChanged))
    , m_viewFR(new ResponseView(this, sim, sim.resultStore, plane))
    , m_actChart(new QAction(QStringLiteral("Chart"), this))
    , m_actMap(new QAction(QStringLiteral("Polar Map"), this))
    , m_modeGroup(new QActionGroup(this))
    , m_selector(new QComboBox(this))
    , m_sumNote(new QLabel(this))
{
    loadRanges(m_viewFR, title);

    m_actChart->setObjectName(QStringLiteral("actChart"));
    m_actMap->setObjectName(QStringLiteral("actMap"));
    m_actChart->setCheckable(true);
    m_actMap->setCheckable(true);
    m_actChart->setChecked(true);
    m_modeGroup->setExclusive(true);
    m_modeGroup->addAction(m_actChart);
    m_modeGroup->addAction(m_actMap);
    connect(m_actChart, &QAction::triggered, this, &ResponseWindow::viewMulti);
    connect(m_actMap, &QAction::triggered, this, &ResponseWindow::viewMap);

    m_selector->setObjectName(QStringLiteral("polarSelector"));
    m_selector->setFixedWidth(80);
    connect(m_selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ResponseWindow::selectPolar);

    m_toolbar->addAction(m_actChart);
    m_toolbar->addWidget(m_selector);
    m_toolbar->addAction(m_actDrivers);
    m_toolbar->addAction(m_actTotal);
    m_toolbar->addAction(m_actAmp);
    m_toolbar->addAction(m_actPhase);
    m_toolbar->addAction(m_actAxes);
    m_toolbar->addAction(m_actLabels);
    m_toolbar->addSeparator();
    m_toolbar->addAction(m_actMap);
    m_toolbar->addSeparator();
    m_toolbar->addAction(m_actOptions);
    // setView adds the image actions at the end of the toolbar, so the window's own actions must
    // be in by now. The note joins the layout afterwards and so ends up below the plot.
    setView(m_viewFR);
    m_sumNote->setObjectName(QStringLiteral("sumNote"));
    m_sumNote->setWordWrap(true);
    m_sumNote->setContentsMargins(4, 0, 4, 2);
    m_sumNote->hide();
    m_layout->addWidget(m_sumNote);
    connect(m_actAxes, &QAction::triggered, m_viewFR, &PlotView::setAxis);
    connect(m_actOptions, &QAction::triggered, this, &ResponseWindow::showOptions);

    rebuildPolarList();
}

ResponseWindow::~ResponseWindow() = default;

void ResponseWindow::refresh(bool rebuild)
{
    // Plane::V reads sum plan 1, otherwise plan 0 is read. Unsummed angles "10" and "20" give "No
    // total at 10, 20: ...", and an empty list clears and hides the note.
    const std::vector<std::string>& unsummed = m_sim.sumPlans[m_plane == Plane::V ? 1 : 0].unsummed;
    QStringList angles;
    for (const std::string& a : unsummed)
        angles << QString::fromStdString(a);
    m_sumNote->setText(
        angles.isEmpty()
            ? QString()
            : tr("No total at %1: the drivers named have no response there.").arg(angles.join(QStringLiteral(", "))));
    m_sumNote->setVisible(!angles.isEmpty());
    if (rebuild)
        rebuildPolarList(); // rebuilds the curve list first
    m_viewFR->update();
}

void ResponseWindow::rebuildPolarList()
{
    m_viewFR->updateCurves(false);
    // Has to be read before clear() below, which drops the current item and its text.
    const QString remembered = m_selector->currentText();
    int index = 0;
    {
        // One selection change at the end instead of one per item.
        const QSignalBlocker blocker(m_selector);
        m_selector->clear();
        m_selector->addItem(QStringLiteral("ALL"));
        const AngleSet& angles = m_plane == Plane::V ? m_store.anglesV : m_store.anglesH;
        for (const std::string& label : angles.labels)
            m_selector->addItem(QString::fromStdString(label));
        // findText gives -1 for a label that is gone, and max turns that into 0, the "ALL" entry.
        index = std::max(m_selector->findText(remembered), 0);
        m_selector->setCurrentIndex(index);
    }
    m_viewFR->computeMapRows();
    // The blocker kept currentIndexChanged from reaching selectPolar, so the selection is passed
    // on here, even when the index is the same as before.
    selectPolar(index);
}

void ResponseWindow::selectPolar(int index)
{
    m_viewFR->selectPolar(index);
    m_viewFR->updateCurves(true);
}

void ResponseWindow::viewMap()
{
    m_viewFR->setMode(ViewMode::PolarMap);
    // The callback runs after the view has switched, so it finds the new mode in viewFR()->mode().
    if (m_modeChanged)
        m_modeChanged();
    m_viewFR->update();
}

void ResponseWindow::setMode(ViewMode mode)
{
    (mode == ViewMode::PolarMap ? m_actMap : m_actChart)->setChecked(true);
    // setChecked emits toggled but not triggered, so the toolbar connections do not run and the
    // switch has to be called directly. The exclusive group unchecks the other action.
    if (mode == ViewMode::PolarMap)
        viewMap();
    else
        viewMulti();
}

void ResponseWindow::viewMulti()
{
    m_viewFR->setMode(ViewMode::Chart);
    if (m_modeChanged)
        m_modeChanged(); // the drivers' curves, which the map left unconverted
    m_viewFR->update();
}

void ResponseWindow::showOptions()
{
    ResponseOptionsDialog dlg(this, m_viewFR->frOptions(), m_viewFR->mapOptions());
    if (dlg.exec() != QDialog::Accepted)
        return;
    // These references write straight into the view's own options, so a cancelled dialog has to
    // return before this point.
    m_viewFR->frOptions() = dlg.chartOptions();
    m_viewFR->mapOptions() = dlg.mapOptions();
    m_viewFR->applyMapOptions();
    // In chart mode the map is left as it is, because switching to it builds it anyway, with the
    // new options.
    if (m_viewFR->mode() == ViewMode::PolarMap)
        m_viewFR->buildMap();
    m_viewFR->update();
}

} // namespace qb
