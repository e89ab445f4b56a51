/*
 * Surrounds one plot view with a toolbar and keeps its placement and axis ranges in the settings
 * under the window's title. A derived constructor such as GainWindow's creates the view, loads its
 * ranges, adds the actions it wants and passes the view to setView. The refresh, switch and image
 * methods use m_view unchecked, so they may run only after that. The switches flip flags in the
 * view's state, and the image methods paint through renderPlot.
 */
#include "PlotWindow.h"

#include "PlotView.h"
#include "ScreenPlacement.h"
#include "ViewImage.h"
#include "ViewSettings.h"
#include "Settings.h"
#include "SimSettings.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

namespace qb {

namespace {

QSettings settingsStore() { return settings::store(); }

// The parent owns the action and deletes it, so a window's actions live as long as the window.
QAction* makeAction(QObject* parent, const QString& text, const QString& objectName, bool checkable, bool checked)
{
    auto* a = new QAction(text, parent);
    a->setObjectName(objectName);
    a->setCheckable(checkable);
    a->setChecked(checked);
    return a;
}

} // namespace

// The actions are created and mostly connected here, but derived windows put the switches on the
// toolbar, so a window offers just those that suit its plot.
PlotWindow::PlotWindow(const Simulation& sim, const QString& title)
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
    , m_actSaveImage(makeAction(this, tr("Save Image..."), QStringLiteral("actSaveImage"), false, false))
    , m_actCopyImage(makeAction(this, tr("Copy Image"), QStringLiteral("actCopyImage"), false, false))
    , m_saveName([](QWidget* parent, const QString& caption, const QString& filter) {
        // Gives an empty string when the dialog is cancelled, which saveImage takes as nothing to
        // save.
        return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
    })
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_layout->addWidget(m_toolbar);

    QSettings store = settingsStore();
    const WindowPlacement placement = settings::readPlacement(store, title);
    // readPlacement gives a placement in either case, so the key itself is tested to tell a stored
    // place from a default one.
    m_placementStored = store.contains(title + QStringLiteral("/pos"));
    // A place stored on a screen that is gone (or smaller now) is brought back onto one.
    QVector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    // A default place is used as it is; fitting to the screens applies to a stored one.
    const QRect placed = m_placementStored ? placedOnScreens(QRect(placement.pos, placement.size), screens)
                                           : QRect(placement.pos, placement.size);
    resize(placed.size());
    move(placed.topLeft());
    setWindowTitle(title);

    // The switches use triggered, not toggled: setChecked in code then moves the check mark
    // without flipping the view's flag.
    connect(m_actPhase, &QAction::triggered, this, &PlotWindow::viewPhase);
    connect(m_actAmp, &QAction::triggered, this, &PlotWindow::viewAmp);
    connect(m_actLabels, &QAction::triggered, this, &PlotWindow::viewLabels);
    connect(m_actTotal, &QAction::triggered, this, &PlotWindow::viewTotal);
    connect(m_actDrivers, &QAction::triggered, this, &PlotWindow::viewDrivers);

    // A shortcut works once its action has been added to a widget, which setView does through the
    // toolbar.
    m_actSaveImage->setShortcut(QKeySequence::Save);
    m_actCopyImage->setShortcut(QKeySequence::Copy);
    connect(m_actSaveImage, &QAction::triggered, this, &PlotWindow::saveImage);
    connect(m_actCopyImage, &QAction::triggered, this, &PlotWindow::copyImage);
}

PlotWindow::~PlotWindow() = default;

void PlotWindow::setView(PlotView* view)
{
    m_view = view;
    // The layout makes the view a child of this window, which then deletes it.
    m_layout->addWidget(view);
    // Every plot window ends its toolbar with the pictures of its plot.
    m_toolbar->addSeparator();
    m_toolbar->addAction(m_actSaveImage);
    m_toolbar->addAction(m_actCopyImage);
}

void PlotWindow::saveState()
{
    QSettings store = settingsStore();
    settings::writePlacement(store, m_title, {size(), pos()});
    // Before setView there are no ranges to store, but the placement is written all the same.
    if (m_view)
        settings::writeRanges(store, m_title, m_view->unzoomedState());
}

void PlotWindow::refresh(bool rebuild)
{
    // Needed when curves were added or the filter's answer changed. Curves dropped from the store
    // are noticed by the view itself when it next paints.
    if (rebuild)
        m_view->updateCurves(false);
    m_view->update();
}

void PlotWindow::loadRanges(PlotView* view, const QString& group)
{
    QSettings store = settingsStore();
    PlotState& s = view->state();
    settings::readRanges(store, group, s);
    // readRanges writes into the state directly, past the setters, so the scales have to be
    // recomputed here.
    view->calcScales();
}

void PlotWindow::saveRanges(PlotView* view, const QString& group)
{
    QSettings store = settingsStore();
    settings::writeRanges(store, group, view->unzoomedState());
}

void PlotWindow::viewAmp()
{
    // Flips the flag without looking at the action's check mark, so the two must start out equal.
    // The same holds for the other switches, which is why ImpedanceWindow checks its phase action.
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
    // The curve filter is given the state, this flag included, so the list is rebuilt before the
    // repaint. The amplitude, phase and label switches make do with a repaint.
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

QImage PlotWindow::plotImage()
{
    // At the screen's pixel density, so that the picture is as sharp as the window.
    const qreal ratio = m_view->devicePixelRatioF();
    // At a ratio of 2 a view of 700 x 300 gives 1400 x 600 pixels; setting the ratio on the image
    // lets renderPlot keep drawing in view coordinates.
    QImage image(m_view->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // A new QImage has uninitialised pixels. White also ends up behind a plot background that is
    // not opaque.
    image.fill(Qt::white);
    QPainter p(&image);
    m_view->renderPlot(p);
    return image;
}

bool PlotWindow::writePlotImage(const QString& path, QString* error)
{
    // The ending picks the format in either case of letters: "a.SVG" is written as SVG, and a path
    // without that ending as PNG.
    const bool svg = path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    const bool ok = svg ? writeSvgPicture(path, m_view->size(), m_title, [this](QPainter& p) { m_view->renderPlot(p); })
                        : plotImage().save(path, "PNG");
    // The message is optional: a caller that passes null still gets the result.
    if (!ok && error)
        *error = tr("Cannot write '%1'").arg(QDir::toNativeSeparators(path));
    return ok;
}

void PlotWindow::saveImage()
{
    const QString png = tr("PNG image (*.png)");
    const QString svg = tr("SVG image (*.svg)");
    QString path = m_saveName(this, tr("Save Image"), png + QStringLiteral(";;") + svg);
    if (path.isEmpty())
        return;
    // A name without either ending gets ".png": the file dialog may not have added one.
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
        && !path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    QString error;
    if (!writePlotImage(path, &error))
        QMessageBox::warning(this, tr("Save Image"), error);
}

void PlotWindow::copyImage() { QGuiApplication::clipboard()->setImage(plotImage()); }

void PlotWindow::closeEvent(QCloseEvent* event)
{
    // saveState is virtual, so a derived window's further settings are stored here too.
    saveState();
    event->accept(); // hidden, not destroyed
}

} // namespace qb
