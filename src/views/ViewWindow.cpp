/*
 * Frames one plot view: it builds the toolbar actions, restores the window's placement and turns
 * clicks into changes of the view's PlotState. A derived window creates the view, calls loadRanges
 * on it and passes it to setView. The slots and refresh use m_view without a check, so they may
 * run only after setView. Closing stores placement and ranges under the title, which is also the
 * key they are read back by.
 */
#include "ViewWindow.h"

#include "View.h"
#include "ViewSettings.h"
#include "engine/Settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

namespace qb {

namespace {

// QSettings cannot be copied; returning it by value relies on C++17 building it directly in the
// caller.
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

// The actions belong to the window but are not yet on the toolbar; a derived window adds the ones
// it wants.
ViewWindow::ViewWindow(Simulation& sim, const QString& title)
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

    // triggered comes from the user, not from setChecked. The slots flip a flag in PlotState
    // without reading the button, so both stay in step only if they start out equal.
    connect(m_actPhase, &QAction::triggered, this, &ViewWindow::viewPhase);
    connect(m_actAmp, &QAction::triggered, this, &ViewWindow::viewAmp);
    connect(m_actLabels, &QAction::triggered, this, &ViewWindow::viewLabels);
    connect(m_actTotal, &QAction::triggered, this, &ViewWindow::viewTotal);
    connect(m_actDrivers, &QAction::triggered, this, &ViewWindow::viewDrivers);
}

ViewWindow::~ViewWindow() = default;

void ViewWindow::setView(View* view)
{
    m_view = view;
    m_layout->addWidget(view);
}

void ViewWindow::saveState()
{
    QSettings store = settingsStore();
    savePlacement(store, m_title, {size(), pos()});
    // The qb:: is needed because the member saveRanges hides the free function of the same name.
    // Before setView there is no view, and only the placement is stored.
    if (m_view)
        qb::saveRanges(store, m_title, m_view->state());
}

void ViewWindow::refresh(bool rebuild)
{
    if (rebuild)
        m_view->updateCurves(false);
    m_view->update();
}

void ViewWindow::loadRanges(View* view, const QString& group)
{
    QSettings store = settingsStore();
    PlotState& s = view->state();
    qb::loadRanges(store, group, s);
    // Comes after the read, so that the scales are worked out from the loaded ranges.
    view->calcScales();
}

void ViewWindow::saveRanges(View* view, const QString& group)
{
    QSettings store = settingsStore();
    qb::saveRanges(store, group, view->state());
}

void ViewWindow::viewAmp()
{
    m_view->state().showAmp = !m_view->state().showAmp;
    m_view->update();
}

void ViewWindow::viewPhase()
{
    m_view->state().showPhase = !m_view->state().showPhase;
    m_view->update();
}

void ViewWindow::viewLabels()
{
    m_view->state().showLabels = !m_view->state().showLabels;
    m_view->update();
}

void ViewWindow::viewDrivers()
{
    m_view->state().showDrivers = !m_view->state().showDrivers;
    // Unlike the amplitude, phase and label switches, this one and viewTotal update the curves
    // before repainting.
    m_view->updateCurves(false);
    update();
    m_view->update();
}

void ViewWindow::viewTotal()
{
    m_view->state().showTotal = !m_view->state().showTotal;
    m_view->updateCurves(false);
    update();
    m_view->update();
}

void ViewWindow::closeEvent(QCloseEvent* event)
{
    saveState();
    event->accept(); // hidden, not destroyed
}

} // namespace qb
