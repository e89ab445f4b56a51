#include "PlotWindow.h"

#include "PlotView.h"
#include "ViewSettings.h"
#include "SimSettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

namespace qb {

namespace {

QSettings settingsStore()
{
    return QSettings(QString::fromLatin1(settings::organisation()), QString::fromLatin1(settings::application()));
}

QAction* makeAction(QObject* parent, const QString& text, const QString& objectName, bool checkable, bool checked)
{
    auto* a = new QAction(text, parent);
    a->setObjectName(objectName);
    a->setCheckable(checkable);
    a->setChecked(checked);
    return a;
}

} // namespace

PlotWindow::PlotWindow(Simulation& sim, const QString& title)
    : QWidget(nullptr)
    , m_sim(sim)
    , m_title(title)
    , m_layout(new QVBoxLayout(this))
    , m_toolbar(new QToolBar(this))
    , m_actAxes(makeAction(this, QStringLiteral("Axes.."), QStringLiteral("actAxes"), false, false))
    , m_actAmp(makeAction(this, QStringLiteral(" Amp "), QStringLiteral("actAmp"), true, true))
    , m_actPhase(makeAction(this, QStringLiteral("Phase"), QStringLiteral("actPhase"), true, false))
    , m_actLabels(makeAction(this, QStringLiteral("Labels"), QStringLiteral("actLabels"), true, false))
    , m_actDrivers(makeAction(this, QStringLiteral("Drivers"), QStringLiteral("actDrivers"), true, true))
    , m_actTotal(makeAction(this, QStringLiteral("Total"), QStringLiteral("actTotal"), true, true))
    , m_actOptions(makeAction(this, QStringLiteral("Options.."), QStringLiteral("actOptions"), false, false))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_layout->addWidget(m_toolbar);

    QSettings store = settingsStore();
    const WindowPlacement placement = loadPlacement(store, title);
    resize(placement.size);
    move(placement.pos);
    setWindowTitle(title);

    connect(m_actPhase, &QAction::triggered, this, &PlotWindow::viewPhase);
    connect(m_actAmp, &QAction::triggered, this, &PlotWindow::viewAmp);
    connect(m_actLabels, &QAction::triggered, this, &PlotWindow::viewLabels);
    connect(m_actTotal, &QAction::triggered, this, &PlotWindow::viewTotal);
    connect(m_actDrivers, &QAction::triggered, this, &PlotWindow::viewDrivers);
}

PlotWindow::~PlotWindow() = default;

void PlotWindow::setView(PlotView* view)
{
    m_view = view;
    m_layout->addWidget(view);
}

void PlotWindow::saveState()
{
    QSettings store = settingsStore();
    savePlacement(store, m_title, {size(), pos()});
    if (m_view)
        qb::saveRanges(store, m_title, m_view->state());
}

void PlotWindow::refresh(bool rebuild)
{
    if (rebuild)
        m_view->updateCurves(false);
    m_view->update();
}

void PlotWindow::loadRanges(PlotView* view, const QString& group)
{
    QSettings store = settingsStore();
    PlotState& s = view->state();
    qb::loadRanges(store, group, s);
    view->calcScales();
}

void PlotWindow::saveRanges(PlotView* view, const QString& group)
{
    QSettings store = settingsStore();
    qb::saveRanges(store, group, view->state());
}

void PlotWindow::viewAmp()
{
    m_view->state().showAmp = !m_view->state().showAmp;
    m_view->update();
}

void PlotWindow::viewPhase()
{
    m_view->state().showPhase = !m_view->state().showPhase;
    m_view->update();
}

void PlotWindow::viewLabels()
{
    m_view->state().showLabels = !m_view->state().showLabels;
    m_view->update();
}

void PlotWindow::viewDrivers()
{
    m_view->state().showDrivers = !m_view->state().showDrivers;
    m_view->updateCurves(false);
    update();
    m_view->update();
}

void PlotWindow::viewTotal()
{
    m_view->state().showTotal = !m_view->state().showTotal;
    m_view->updateCurves(false);
    update();
    m_view->update();
}

void PlotWindow::closeEvent(QCloseEvent* event)
{
    saveState();
    event->accept(); // hidden, not destroyed
}

} // namespace qb
