#include "MainWindow.h"

#include "MainWindowSettings.h"
#include "ProjectDocument.h"
#include "WindowTitle.h"
#include "SimSettings.h"
#include "Simulation.h"
#include "DriverDialog.h"
#include "SchematicEditor.h"
#include "ResponseWindow.h"
#include "GainWindow.h"
#include "ImpedanceWindow.h"
#include "ResponseView.h"
#include "ViewSettings.h"
#include "OptimiseDialog.h"
#include "Optimisation.h"
#include "Netlist.h"
#include "SchematicItems.h"
#include "SchematicModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMenuBar>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

namespace qb {

namespace {

QSettings settingsStore()
{
    return QSettings(QString::fromLatin1(settings::organisation()), QString::fromLatin1(settings::application()));
}

} // namespace

MainWindow::MainWindow(SchematicModel& model, Simulation& sim, const QString& projectPath) : m_sim(sim), m_model(model)
{
    createActions();
    createOptimiseAction();

    auto* scrollArea = new QScrollArea(this);
    scrollArea->setBackgroundRole(QPalette::Window);
    m_canvas = new SchematicEditor(model, sim, this);
    const auto buildMap = [this](char plane) {
        if (ResponseWindow* w = (plane == 'V' ? vfrWindow : hfrWindow).get())
            w->viewFR()->buildMap();
    };
    m_canvas->setRecalcHooks(
        RecalcHooks{[this](bool active, bool rebuild) { refreshViews(active, rebuild); }, buildMap});
    m_canvas->setRecalcRequestSource([this] { return recalcRequest(); });
    m_canvas->setScrollArea(scrollArea);
    scrollArea->setWidget(m_canvas);
    setCentralWidget(scrollArea);
    statusBar();

    createToolBars();
    restoreGeometryFromSettings();

    m_document = std::make_unique<ProjectDocument>(model, sim, *m_canvas, *this);
    // Converted measurement files go next to the project (the working directory when untitled).
    m_canvas->setDriverDialogHook([this](DriverItem& driver) {
        const QString& project = m_document->path();
        return openDriverDialog(m_canvas, driver, m_sim, project.isEmpty() ? QString() : QFileInfo(project).absolutePath());
    });
    if (!projectPath.isEmpty())
        m_document->openAtStart(projectPath);
    updateTitle();
}

MainWindow::~MainWindow() = default;

void MainWindow::createActions()
{
    struct ActionRow {
        QAction* MainWindow::*member;
        const char* text;
        const char* icon;
        const char* shortcut;
        void (MainWindow::*slot)();
    };
    const ActionRow rows[] = {
        {&MainWindow::hfrAct, "H-FR", nullptr, nullptr, &MainWindow::viewHFR},
        {&MainWindow::vfrAct, "V-FR", nullptr, nullptr, &MainWindow::viewVFR},
        {&MainWindow::gainAct, "Gain", nullptr, nullptr, &MainWindow::viewGain},
        {&MainWindow::impAct, "Imp", nullptr, nullptr, &MainWindow::viewImp},
        {&MainWindow::newAct, "&New", nullptr, "Ctrl+N", &MainWindow::fileNew},
        {&MainWindow::openAct, "&Open...", ":/images/tbOpen.png", "Ctrl+O", &MainWindow::fileOpen},
        {&MainWindow::saveAct, "&Save", ":/images/tbSave.png", "Ctrl+S", &MainWindow::fileSave},
        {&MainWindow::saveAsAct, "Save &As...", nullptr, "Ctrl+A", &MainWindow::fileSaveAs},
    };
    for (const ActionRow& s : rows) {
        auto* action = new QAction(tr(s.text), this);
        if (s.icon)
            action->setIcon(QIcon(QString::fromLatin1(s.icon)));
        if (s.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(s.shortcut)));
        connect(action, &QAction::triggered, this, s.slot);
        this->*s.member = action;
    }
    exitAct = new QAction(tr("Exit"), this);
    connect(exitAct, &QAction::triggered, this, &QWidget::close);

    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addActions({newAct, openAct, saveAct, saveAsAct});
    fileMenu->addSeparator();
    fileMenu->addAction(exitAct);
}

void MainWindow::createToolBars()
{
    fileToolBar = addToolBar(tr("File"));
    fileToolBar->setObjectName(QStringLiteral("fileToolbar"));
    fileToolBar->addActions({openAct, saveAct});

    const SchematicEditor& c = *m_canvas;
    editToolBar = addToolBar(tr("Edit"));
    editToolBar->setObjectName(QStringLiteral("editToolbar"));
    editToolBar->addActions({c.actResistor, c.actCapacitor, c.actInductor, c.actDriver, c.actSource, c.actGround});
    editToolBar->addSeparator();
    editToolBar->addAction(c.actTweak);
    editToolBar->addSeparator();
    editToolBar->addActions({c.actZoomIn, c.actZoomOut});

    viewToolBar = addToolBar(tr("View"));
    viewToolBar->setObjectName(QStringLiteral("viewToolbar"));
    viewToolBar->addActions({hfrAct, vfrAct, gainAct, impAct});
}

void MainWindow::restoreGeometryFromSettings()
{
    QSettings store = settingsStore();
    const MainWindowGeometry g = settings::readMainWindowGeometry(store);
    resize(g.size);
    move(g.pos);
    restoreState(g.state);
}

void MainWindow::saveGeometryToSettings(bool hfrVisible, bool vfrVisible)
{
    QSettings store = settingsStore();
    settings::writeMainWindowGeometry(store, MainWindowGeometry{size(), pos(), saveState()});
    settings::writeResponseWindowsShown(store, hfrVisible, vfrVisible);
}

std::vector<PlotWindow*> MainWindow::plotWindows() const
{
    return {hfrWindow.get(), vfrWindow.get(), gainWindow.get(), impWindow.get()};
}

void MainWindow::updateTitle() { setWindowTitle(mainWindowTitle(m_document->path())); }

RecalcRequest MainWindow::recalcRequest() const
{
    RecalcRequest r;
    const auto shown = [](const PlotWindow* w) { return w && w->isVisible(); };
    r.sumH = shown(hfrWindow.get());
    r.sumV = shown(vfrWindow.get());
    r.mapH = r.sumH && hfrWindow->viewFR()->mode() == 1;
    r.mapV = r.sumV && vfrWindow->viewFR()->mode() == 1;
    r.impedance = shown(impWindow.get());
    return r;
}

void MainWindow::refreshViews(bool active, bool rebuild)
{
    for (PlotWindow* w : plotWindows())
        if (w && w->isVisible())
            w->refresh(rebuild);
    const QString inactive = tr("NETWORK INACTIVE");
    if (!active) {
        const QString& reason = m_sim.solver.inactiveReason;
        statusBar()->showMessage(reason.isEmpty() ? inactive : inactive + QStringLiteral(": ") + reason, 3000);
    } else if (statusBar()->currentMessage().startsWith(inactive)) {
        statusBar()->clearMessage(); // the network works (again): the notice no longer holds
    }
}

void MainWindow::fileNew()
{
    if (m_document->newProject())
        updateTitle();
}

void MainWindow::fileOpen()
{
    if (m_document->open())
        updateTitle();
}

void MainWindow::fileSave()
{
    m_document->save();
    updateTitle();
}

void MainWindow::fileSaveAs()
{
    m_document->saveAs();
    updateTitle();
}

void MainWindow::showResponseWindow(std::unique_ptr<ResponseWindow>& window, int plane, const QString& title)
{
    if (!window)
        window = std::make_unique<ResponseWindow>(m_sim, m_sim.resultStore, plane, title,
                                            [this] { m_canvas->recalculate(false); });
    window->show();
    window->raise();
    m_canvas->recalculate(false); // the window is visible: the recalculation fills it
    window->view()->updateCurves(false);
}

void MainWindow::viewHFR() { showResponseWindow(hfrWindow, PlaneH, hfrWindowTitle()); }

void MainWindow::viewVFR() { showResponseWindow(vfrWindow, PlaneV, vfrWindowTitle()); }

void MainWindow::viewGain()
{
    // Gains are converted whatever is asked for.
    if (!gainWindow)
        gainWindow = std::make_unique<GainWindow>(m_sim, m_sim.resultStore, gainWindowTitle());
    gainWindow->show();
    gainWindow->raise();
    m_canvas->recalculate(false);
    gainWindow->view()->updateCurves(false);
}

void MainWindow::viewImp()
{
    if (!impWindow)
        impWindow = std::make_unique<ImpedanceWindow>(m_sim, m_sim.impedanceStore, impWindowTitle());
    impWindow->show();
    impWindow->raise();
    m_canvas->recalculate(false);
    impWindow->view()->updateCurves(false);
}

void MainWindow::createOptimiseAction()
{
    optimiseAct = new QAction(tr("Optimise..."), this);
    optimiseAct->setObjectName(QStringLiteral("optimiseAction"));
    connect(optimiseAct, &QAction::triggered, this, &MainWindow::optimise);
    menuBar()->addMenu(tr("&Tools"))->addAction(optimiseAct);
}

void MainWindow::optimise()
{
    QStringList selected;
    for (const SelectionEntry& e : m_canvas->selection().entries()) {
        const ItemKind k = e.item->kind;
        if (k == ItemKind::Resistor || k == ItemKind::Capacitor || k == ItemKind::Inductor)
            selected << static_cast<const PartItem*>(e.item)->label;
    }
    // The network must be built for the parts' values to be read.
    m_canvas->recalculate(false);
    OptimiseDialog dialog(m_model, m_sim, selected,
                          [this](const OptimiseSetup& setup, const QStringList& labels, const std::vector<double>& values) {
                              applyOptimisedValues(setup, labels, values);
                          },
                          this);
    dialog.exec();
}

void MainWindow::applyOptimisedValues(const OptimiseSetup& setup, const QStringList& labels,
                                      const std::vector<double>& values)
{
    m_model.optimise = setup;
    for (PartItem* part : applyPartValues(m_model, labels, values))
        updateElementValues(m_sim.netlist, *part);
    m_model.markModified();
    m_canvas->recalculate(false);
    m_canvas->update();
    updateTitle();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_document->maybeSave()) {
        event->ignore();
        return;
    }
    const bool hfrVisible = hfrWindow && hfrWindow->isVisible();
    const bool vfrVisible = vfrWindow && vfrWindow->isVisible();
    saveGeometryToSettings(hfrVisible, vfrVisible);
    // Every plot window keeps its placement and ranges, the gain and impedance windows too
    // when the program is closed while they are open.
    for (PlotWindow* w : plotWindows())
        if (w)
            w->saveState();
    hfrWindow.reset();
    vfrWindow.reset();
    gainWindow.reset();
    impWindow.reset();
    event->accept();
}

} // namespace qb
