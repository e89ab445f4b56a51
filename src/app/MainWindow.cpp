/*
 * Builds the window around a scrolled schematic canvas and passes each command on: file commands
 * to the project document, view commands to a recalculation by the canvas. Construction has a
 * fixed order: the window's actions, the canvas with its own, the toolbars that show both, the
 * stored geometry, and last the document, which works on the canvas. The canvas reports back
 * through a hook to refreshViews, which keeps the status bar notice up to date. On closing, the
 * document is asked first, and the geometry is stored only if it agrees.
 */
#include "MainWindow.h"

#include "MainWindowSettings.h"
#include "ProjectDocument.h"
#include "WindowTitle.h"
#include "engine/Settings.h"
#include "engine/Simulation.h"
#include "schematic/NetCanvas.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QMenuBar>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

namespace qb {

namespace {

// QSettings can be neither copied nor moved; returning it works because the object is constructed
// directly in the caller's variable.
QSettings settingsStore()
{
    return QSettings(QString::fromLatin1(settings::organisation()), QString::fromLatin1(settings::application()));
}

} // namespace

MainWindow::MainWindow(SchematicModel& model, Simulation& sim, const QString& projectPath) : m_sim(sim)
{
    createActions();

    auto* scrollArea = new QScrollArea(this);
    scrollArea->setBackgroundRole(QPalette::Window);
    m_canvas = new NetCanvas(model, sim, this);
    // Set before the document exists, because loading a project passes these hooks on.
    // refreshViews must therefore not rely on m_document.
    m_canvas->setRecalcHooks(RecalcHooks{[this](bool active, bool rebuild) { refreshViews(active, rebuild); }, {}});
    m_canvas->setScrollArea(scrollArea);
    // The scroll area takes ownership of the canvas here, so m_canvas is a plain pointer that
    // nobody deletes by hand.
    scrollArea->setWidget(m_canvas);
    setCentralWidget(scrollArea);
    statusBar();

    createToolBars();
    // Needs the toolbars in place, since restoreState can only arrange those that already exist.
    restoreGeometryFromSettings();

    m_document = std::make_unique<ProjectDocument>(model, sim, *m_canvas, *this);
    if (!projectPath.isEmpty())
        m_document->openAtStart(projectPath);
    // Reads the document's path, so it cannot run earlier.
    updateTitle();
}

// Defined here, where ProjectDocument is a complete type, as unique_ptr needs for deleting it. The
// document goes before the base class deletes the child widgets, so its canvas reference holds
// until then.
MainWindow::~MainWindow() = default;

void MainWindow::createActions()
{
    // One row per action: the member that receives it, its text, and an icon and shortcut that may
    // be null.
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
    // Kept out of the table because QWidget::close returns bool and does not fit the slot type.
    // Closing this way also passes through closeEvent.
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
    // saveState and restoreState find a toolbar by its object name; renaming one loses its stored
    // position.
    fileToolBar->setObjectName(QStringLiteral("fileToolbar"));
    fileToolBar->addActions({openAct, saveAct});

    const NetCanvas& c = *m_canvas;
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

void MainWindow::saveGeometryToSettings()
{
    QSettings store = settingsStore();
    settings::writeMainWindowGeometry(store, MainWindowGeometry{size(), pos(), saveState()});
    // No response window exists in this window yet, so neither was visible at closing.
    settings::writeResponseWindowsShown(store, false, false);
}

void MainWindow::updateTitle() { setWindowTitle(mainWindowTitle(m_document->path())); }

void MainWindow::refreshViews(bool active, bool)
{
    // The text also serves to recognise the notice later, so that another message, such as the one
    // after saving, is not cleared with it.
    const QString inactive = tr("NETWORK INACTIVE");
    if (!active)
        statusBar()->showMessage(inactive, 3000);
    else if (statusBar()->currentMessage() == inactive)
        statusBar()->clearMessage(); // the network works (again): the notice no longer holds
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

// Saving an untitled project goes through the file chooser and can give it a path, hence the new
// title.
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

// The flag is set first so that the recalculation already finds it.
void MainWindow::viewHFR()
{
    m_sim.flags.hfrShown = true;
    m_canvas->recalculate(false);
}

void MainWindow::viewVFR()
{
    m_sim.flags.vfrShown = true;
    m_canvas->recalculate(false);
}

void MainWindow::viewGain() { m_canvas->recalculate(false); }

void MainWindow::viewImp()
{
    m_sim.flags.impShown = true;
    m_canvas->recalculate(false);
}

// A refusal covers Cancel, a dismissed file chooser and a failed save; the window then stays open
// and no settings are written.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_document->maybeSave()) {
        event->ignore();
        return;
    }
    saveGeometryToSettings();
    event->accept();
}

} // namespace qb
