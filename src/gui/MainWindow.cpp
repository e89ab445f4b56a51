/*
 * Builds the main window around one document: the schematic editor in the centre, the menus and
 * toolbars, and five result windows that are made when first viewed. An edit reaches the screen
 * through the document's recalculated signal, which runs refreshViews() over the visible result
 * windows. In the other direction, showing or hiding a result window passes through eventFilter()
 * to syncViewRequest(), which tells the document what to compute. File actions are passed to
 * m_files; the window then brings its title and the list of recent projects up to date. The
 * document, the result windows and their painting share one set of workers, which this window
 * owns.
 */
#include "MainWindow.h"

#include "Document.h"
#include "Export.h"
#include "FileChooser.h"
#include "FileCommands.h"
#include "Settings.h"
#include "ScreenPlacement.h"
#include "WindowTitle.h"
#include "SimSettings.h"
#include "SplitRange.h"
#include "Simulation.h"
#include "DriverDialog.h"
#include "PlacementDialog.h"
#include "SchematicModel.h"
#include "SchematicEditor.h"
#include "ItemPainter.h"
#include "ResponseWindow.h"
#include "GainWindow.h"
#include "ImpedanceWindow.h"
#include "DirectivityWindow.h"
#include "ResponseView.h"
#include "ViewSettings.h"
#include "OptimiseDialog.h"
#include "SchematicItems.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUndoStack>

namespace qb {

namespace {

QSettings settingsStore() { return settings::store(); }

// The result windows' places when they first open side by side: horizontal and vertical
// responses, gain, impedance, directivity.
enum ResultWindowSlot { SlotH, SlotV, SlotGain, SlotImp, SlotDir, ResultWindowSlots };

// Room for a window's frame around its contents when it is placed before it has been shown.
const QSize FrameAllowance(8, 32);

// The available geometry leaves out the space that task bars and docks take, so a place fitted
// into one of these areas is not covered by them. The list is empty when there is no screen.
QVector<QRect> availableScreenAreas()
{
    QVector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

} // namespace

// The order of the calls matters. createActions() makes the actions and the File menu, and the
// editor makes the actions for the Edit toolbar, so both come before createToolBars().
// createUndoActions() needs the File menu, the File toolbar and the editor, and runs after all of
// them. A project named at start is loaded last, when m_files exists.
MainWindow::MainWindow(Document& document, const QString& projectPath)
    : m_document(document)
    , m_workers([] {
        // Done in the initialiser list because the constructor's body already hands the raw
        // pointer on: syncViewRequest() puts m_workers.get() into the document's request.
        QSettings store = settingsStore();
        return liveWorkers(settings::readThreads(store));
    }())
{
    createActions();

    auto* scrollArea = new QScrollArea(this);
    scrollArea->setBackgroundRole(QPalette::Window);
    m_editor = new SchematicEditor(document, this);
    // The schematic fills a window larger than its grid (never smaller than the grid: scroll
    // bars then), on the schematic's own paper.
    scrollArea->setWidgetResizable(true);
    // With this policy the editor's size hint is its lower limit, while a resizable scroll area
    // may still stretch it. That gives scroll bars in a small window and a filled one in a large
    // window.
    m_editor->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    QPalette paper = scrollArea->viewport()->palette();
    paper.setColor(QPalette::Window, SchematicStyle::standard().backgroundColor);
    scrollArea->viewport()->setPalette(paper);
    // Maps are built where they are painted, beside the other windows (see refreshViews).
    connect(&m_document, &Document::mapStale, this, [this](Plane plane) {
        // The window for this plane may not have been made yet; then there is no map to mark.
        if (ResponseWindow* w = (plane == Plane::V ? vfrWindow : hfrWindow).get())
            w->viewFR()->markMapStale();
    });
    connect(&m_document, &Document::recalculated, this, &MainWindow::refreshViews);
    // No result window exists yet, so this first request has the sums, maps, impedance and
    // directivity off and both net flags on. It also gives the document the workers.
    syncViewRequest();
    m_editor->setScrollArea(scrollArea);
    scrollArea->setWidget(m_editor);
    setCentralWidget(scrollArea);
    statusBar();

    createToolBars();
    createPlacementMenu();
    createOptimiseAction();
    createHelpMenu();
    // Must follow createToolBars(): restoreState() can place only toolbars that exist already, and
    // finds them by their object names.
    restoreGeometryFromSettings();

    m_files = std::make_unique<FileCommands>(document, *this);
    createUndoActions();
    // Converted measurement files go next to the project (the working directory when untitled).
    m_editor->setDriverDialogHook([this](const DriverItem& driver) {
        // Read each time the dialog opens, not once here, so the folder follows the project after
        // a Save As or another Open.
        const QString& project = m_document.path();
        return openDriverDialog(m_editor, driver, m_document.simulation(),
                                project.isEmpty() ? QString() : QFileInfo(project).absolutePath());
    });
    // After openAtStart() the document may have a path with no file behind it yet, for a new
    // project. rememberProject() tests for that and leaves such a path out of the recent list.
    if (!projectPath.isEmpty()) {
        m_files->openAtStart(projectPath);
        rememberProject();
    }
    // Connected after the project was loaded, so changes of the mark during loading are not seen
    // here; updateTitle() at the end sets it for the state the document is in by then.
    connect(&m_document, &Document::modifiedChanged, this, &MainWindow::updateModifiedMark);
    connect(m_editor, &SchematicEditor::notice, this,
            [this](const QString& text) { statusBar()->showMessage(text, 5000); });
    setAcceptDrops(true); // a project dropped from a file manager is opened
    updateTitle();
}

// After an accepted closeEvent() the window pointers are null already, and the loop and the resets
// do nothing. They matter when the main window is destroyed without having been closed.
MainWindow::~MainWindow()
{
    // The windows go first, each unseen by the filter, and the document forgets the request
    // whose workers go with this window.
    for (PlotWindow* w : plotWindows())
        if (w)
            w->removeEventFilter(this);
    hfrWindow.reset();
    vfrWindow.reset();
    gainWindow.reset();
    impWindow.reset();
    dirWindow.reset();
    // The document is held by reference and is not destroyed here. Its request holds a plain
    // pointer to the workers, which would dangle once m_workers is gone; the default request
    // replaces it.
    m_document.setViewRequest(RecalcRequest());
}

void MainWindow::createActions()
{
    // One row describes one action. The member pointer names the field that receives the action,
    // so a new action of this kind needs a field, a slot and a row, but no code of its own. A null
    // icon or shortcut is skipped.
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
        {&MainWindow::dirAct, "Directivity", nullptr, nullptr, &MainWindow::viewDirectivity},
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
        // Fills the field named by the row, such as newAct or hfrAct. The menus below and the
        // toolbars use these fields, so the loop has to run before them.
        this->*s.member = action;
    }
    exitAct = new QAction(tr("Exit"), this);
    // Exit takes the same way as the window's close button: close() leads to closeEvent(), which
    // asks about unsaved changes and can still refuse.
    connect(exitAct, &QAction::triggered, this, &QWidget::close);

    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addActions({newAct, openAct, saveAct, saveAsAct});
    fileMenu->addSeparator();
    fileMenu->addAction(exitAct);

    // The result windows, as on the View toolbar.
    viewMenu = menuBar()->addMenu(tr("&View"));
    viewMenu->setObjectName(QStringLiteral("viewMenu"));
    viewMenu->addActions({hfrAct, vfrAct, gainAct, impAct, dirAct});

    // Results out of the program: the curves as the command line's export writes them.
    exportCurvesAct = new QAction(tr("Export Curves..."), this);
    connect(exportCurvesAct, &QAction::triggered, this, &MainWindow::fileExportCurves);
    // Both insertions go directly before Exit, the later one nearer to it. With the submenu
    // inserted before Save below, the menu reads New, Open, Open Recent, Save, Save As, separator,
    // Export Curves, separator, Exit.
    fileMenu->insertAction(exitAct, exportCurvesAct);
    fileMenu->insertSeparator(exitAct);

    // The projects opened last, filled each time the menu opens.
    recentMenu = new QMenu(tr("Open &Recent"), this);
    recentMenu->setObjectName(QStringLiteral("recentMenu"));
    fileMenu->insertMenu(saveAct, recentMenu);
    connect(recentMenu, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
}

// Help comes last in the menu bar, after every other menu.
void MainWindow::createHelpMenu()
{
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("Keyboard Shortcuts"), this, &MainWindow::helpShortcuts);
    help->addAction(tr("About Quillborne"), this, &MainWindow::helpAbout);
}

void MainWindow::helpAbout()
{
    QMessageBox box(QMessageBox::Information, tr("About Quillborne"),
                    tr("<h3>Quillborne %1</h3>"
                       "<p>Designs passive loudspeaker crossover networks by simulation: draw the network, "
                       "attach measured driver data and see the responses, the polar map, the impedance "
                       "and the network gains follow every edit.</p>"
                       "<p>Licence: GNU General Public License, version 3 or later.</p>")
                        .arg(QString::fromLatin1(programVersion())),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("aboutBox"));
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void MainWindow::helpShortcuts()
{
    // The tables "Editing the schematic" and the plot rows of "Windows" in docs/using.md, row for row (a
    // test holds the two together).
    static const char* const rows[][2] = {
        {"toolbar, context menu (right click) or Ctrl+R / Ctrl+C / Ctrl+I / Ctrl+D",
         "add a resistor, capacitor, inductor or driver; it follows the mouse until a left click puts it "
         "down (Escape discards it)"},
        {"click, Shift + click, drag on empty space",
         "select one item, add to the selection, select all items inside the band"},
        {"drag a selected item", "move the selection (a drag on an unselected item moves only that one)"},
        {"right click while moving or placing, Space", "turn the selection a quarter turn clockwise about the mouse"},
        {"Ctrl held: press-drag-release, or clicks",
         "draw wires; a click joins the clicked point to the end of the previous wire"},
        {"Delete", "remove the selection"},
        {"+", "resistance of the one selected resistor times 1.1"},
        {"double click",
         "edit a component's label and values (numbers from 0 up, written with a point or the locale's "
         "decimal mark)"},
        {"Tweak",
         "sliders for the selected components' values, results following; exact values can be typed; with "
         "no resistor, capacitor or inductor selected the status bar says so"},
        {"[+] / [-]", "zoom"},
        {"Ctrl + mouse wheel", "zoom about the pointer (the wheel alone scrolls)"},
        {"Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y (Edit menu, File toolbar)",
         "undo, redo: every edit is one step, named in the menu (\"Undo Move\", \"Undo Delete 3 items\"): "
         "placing a part or a section, a wire, a move, a turn, a deletion, the + key, a component's "
         "dialog, a driver's dialog with its data, a whole Tweak session"},
        {"Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+A", "New, Open, Save, Save As"},
        {"Ctrl+S, Ctrl+C in a plot window", "Save Image, Copy Image"},
        {"Ctrl + mouse wheel in a plot window",
         "zoom the frequency axis in or out about the frequency under the pointer; never wider than the "
         "range set with \"Axes..\""},
        {"double click in a plot window", "back to the range set with \"Axes..\""},
    };
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("shortcutsDialog"));
    dialog.setWindowTitle(tr("Keyboard Shortcuts"));
    // The row count comes from the array, so a row added above needs no other change here.
    auto* table = new QTableWidget(int(std::size(rows)), 2, &dialog);
    table->setObjectName(QStringLiteral("shortcuts"));
    table->setHorizontalHeaderLabels({tr("Input"), tr("Effect")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(true);
    for (int r = 0; r < int(std::size(rows)); ++r)
        for (int c = 0; c < 2; ++c)
            table->setItem(r, c, new QTableWidgetItem(tr(rows[r][c])));
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 280);
    table->setColumnWidth(1, 430); // about what the stretch gives at the dialog's size below
    // Wrapped rows take the height their text needs at the columns' current widths.
    table->resizeRowsToContents();
    // Dragging the column border changes where the text wraps, so the row heights are worked out
    // again; otherwise lines would be cut off or leave gaps.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, table, &QTableWidget::resizeRowsToContents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // A Close button has the reject role, so the box emits rejected() for it and not accepted().
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog.resize(760, 460);
    dialog.exec();
}

// Runs each time the submenu is about to show, so the list also reflects files removed since the
// last time and projects that another window of the program has stored.
void MainWindow::fillRecentMenu()
{
    recentMenu->clear();
    QSettings store = settingsStore();
    QStringList recent = settings::readRecentProjects(store);
    // The missing paths are collected first and removed afterwards, because taking entries out of
    // the list while the loop runs over it would invalidate the loop's iterators.
    QStringList missing;
    for (const QString& path : recent)
        if (!QFileInfo::exists(path))
            missing << path;
    if (!missing.isEmpty()) {
        for (const QString& path : missing)
            recent.removeAll(path);
        settings::writeRecentProjects(store, recent);
        statusBar()->showMessage(tr("No longer found, removed from the recent projects: %1")
                                     .arg(QDir::toNativeSeparators(missing.join(QStringLiteral(", ")))),
                                 5000);
    }
    int number = 1;
    for (const QString& path : recent) {
        // The digit after "&" is the entry's access key: the first project, say two-way.xvr,
        // becomes "&1 two-way.xvr". The file name is filled in last, so a "%1" inside it stays as
        // it is and is not taken for a place marker. Two projects of the same name in different
        // folders differ by their tool tip and status tip.
        QAction* a = recentMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(QFileInfo(path).fileName()));
        a->setToolTip(QDir::toNativeSeparators(path));
        a->setStatusTip(QDir::toNativeSeparators(path));
        a->setData(path);
        // The path is captured by value, since the list goes away when this method returns.
        // openProject() tests the file again, as it may vanish while the menu is open.
        connect(a, &QAction::triggered, this, [this, path] { openProject(path); });
    }
    // A disabled entry says why the submenu is empty.
    if (recent.isEmpty())
        recentMenu->addAction(tr("No recent projects"))->setEnabled(false);
}

// Called after a load or a save that worked, and at start. An untitled project, or one whose file
// has not been written yet, is left out; fillRecentMenu() would take it out again as missing.
void MainWindow::rememberProject()
{
    const QString& path = m_document.path();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QSettings store = settingsStore();
    settings::writeRecentProjects(store, withRecentProject(settings::readRecentProjects(store), path));
}

// Shared by the recent projects and by files dropped on the window. Returns false when the file is
// gone, when the user cancels the question about unsaved changes, or when the load fails.
bool MainWindow::openProject(const QString& path)
{
    // Tested before openFile(), so nobody is asked to save or discard changes for the sake of a
    // file that is not there. For a path that is not in the recent list, removeAll() changes
    // nothing.
    if (!QFileInfo::exists(path)) {
        QSettings store = settingsStore();
        QStringList recent = settings::readRecentProjects(store);
        recent.removeAll(path);
        settings::writeRecentProjects(store, recent);
        statusBar()->showMessage(
            tr("No longer found, removed from the recent projects: %1").arg(QDir::toNativeSeparators(path)), 5000);
        return false;
    }
    if (!m_files->openFile(path))
        return false;
    updateTitle();
    rememberProject();
    return true;
}

void MainWindow::createToolBars()
{
    fileToolBar = addToolBar(tr("File"));
    // saveState() and restoreState() recognise a toolbar by its object name. Changing one of these
    // names loses the place that users have stored for that toolbar.
    fileToolBar->setObjectName(QStringLiteral("fileToolbar"));
    fileToolBar->addActions({openAct, saveAct});

    const SchematicEditor& c = *m_editor;
    editToolBar = addToolBar(tr("Edit"));
    editToolBar->setObjectName(QStringLiteral("editToolbar"));
    // The toolbar shows the editor's own actions, not copies, so an action's enabled state, text
    // and shortcut are the same wherever it appears.
    editToolBar->addActions({c.actResistor, c.actCapacitor, c.actInductor, c.actDriver, c.actSource, c.actGround});
    editToolBar->addSeparator();
    editToolBar->addAction(c.actTweak);
    editToolBar->addSeparator();
    editToolBar->addActions({c.actZoomIn, c.actZoomOut});

    viewToolBar = addToolBar(tr("View"));
    viewToolBar->setObjectName(QStringLiteral("viewToolbar"));
    viewToolBar->addActions({hfrAct, vfrAct, gainAct, impAct, dirAct});
}

void MainWindow::createPlacementMenu()
{
    placementAct = new QAction(tr("Placement..."), this);
    placementAct->setObjectName(QStringLiteral("placementAct"));
    connect(placementAct, &QAction::triggered, this, &MainWindow::editPlacement);
    driversMenu = menuBar()->addMenu(tr("&Drivers"));
    driversMenu->addAction(placementAct);
}

void MainWindow::editPlacement()
{
    runPlacement(this, m_document);
    updateTitle();
}

void MainWindow::createUndoActions()
{
    QUndoStack& stack = m_document.undoStack();
    // The texts name the step: "Undo Move", "Redo Delete 3 items".
    undoAct = stack.createUndoAction(this, tr("&Undo"));
    // The actions come from the undo stack, which enables them and renames them as steps come and
    // go. Only shortcuts and icons are set here.
    undoAct->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Z"))});
    undoAct->setIcon(QIcon(QStringLiteral(":/images/tbUndo.png")));
    redoAct = stack.createRedoAction(this, tr("&Redo"));
    redoAct->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    redoAct->setIcon(QIcon(QStringLiteral(":/images/tbRedo.png")));

    // Edit follows File, whatever menus come after.
    editMenu = new QMenu(tr("&Edit"), this);
    const QList<QAction*> menus = menuBar()->actions();
    // indexOf() gives -1 for a menu that is not found, which makes afterFile 0 and leads to the
    // plain append below. With File, View, Drivers, Tools and Help, File is at 0, so afterFile is
    // 1 and Edit goes in before View.
    const int afterFile = menus.indexOf(fileMenu->menuAction()) + 1;
    if (afterFile > 0 && afterFile < menus.size())
        menuBar()->insertMenu(menus[afterFile], editMenu);
    else
        menuBar()->addMenu(editMenu);
    editMenu->addActions({undoAct, redoAct});
    editMenu->addSeparator();
    const SchematicEditor& c = *m_editor;
    editMenu->addActions({c.actCut, c.actCopy, c.actPaste, c.actDuplicate});
    fileToolBar->addActions({undoAct, redoAct});
    // Undoing back to the saved state leaves nothing unsaved.
    connect(&stack, &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
}

void MainWindow::restoreGeometryFromSettings()
{
    QSettings store = settingsStore();
    const MainWindowGeometry g = settings::readMainWindowGeometry(store);
    // Done before the size is set below, so that the toolbars already have their stored
    // arrangement when the window gets its size.
    restoreState(g.state);
    QRect placed;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the first-start sizes cannot be worked out, so that case takes the other
    // branch too, with the geometry as it was read.
    if (!g.stored && screen) {
        // First start: large enough that every toolbar button shows.
        int toolbars = FrameAllowance.width();
        // Adds the width of the toolbars as if they stood in one row, starting from the frame's 8
        // pixels. With hints of 100, 300 and 200 and a handle of 10 pixels, the sum is 8 + 110 +
        // 310 + 210 = 638.
        for (const QToolBar* bar : {fileToolBar, editToolBar, viewToolBar})
            toolbars += bar->sizeHint().width() + style()->pixelMetric(QStyle::PM_ToolBarHandleExtent);
        placed = firstStartPlace(QSize(toolbars, 0), g.size + FrameAllowance, screen->availableGeometry());
        // A screen too narrow for one row of them gets two.
        if (placed.width() < toolbars)
            insertToolBarBreak(viewToolBar);
        // The place was worked out with the frame included, but resize() takes the size without
        // it.
        placed.setSize(placed.size() - FrameAllowance);
    } else {
        // A place from a screen that is gone (or smaller now) is brought back onto one.
        placed = placedOnScreens(QRect(g.pos, g.size), availableScreenAreas());
    }
    resize(placed.size());
    move(placed.topLeft());
}

// Has to run while the result windows still exist and are visible, since that is what it records;
// closeEvent() calls it before it releases them.
void MainWindow::saveGeometryToSettings()
{
    QSettings store = settingsStore();
    // size() leaves the frame out and pos() includes it, which matches what resize() and move()
    // expect when the geometry is restored.
    settings::writeMainWindowGeometry(store, MainWindowGeometry{size(), pos(), saveState()});
    const auto shown = [](const PlotWindow* w) { return w && w->isVisible(); };
    OpenResultWindows open;
    open.responseH = shown(hfrWindow.get());
    open.responseV = shown(vfrWindow.get());
    open.gain = shown(gainWindow.get());
    open.impedance = shown(impWindow.get());
    open.directivity = shown(dirWindow.get());
    // The mode is kept even for a window that exists but is hidden; one that was never made counts
    // as 0. reopenResultWindows() reads 1 as the polar map and any other number as the chart.
    open.modeH = hfrWindow ? int(hfrWindow->viewFR()->mode()) : 0;
    open.modeV = vfrWindow ? int(vfrWindow->viewFR()->mode()) : 0;
    settings::writeOpenResultWindows(store, open);
}

// Uses the same methods as the View menu, so a reopened window is made, placed and filled like one
// the user opens.
void MainWindow::reopenResultWindows()
{
    QSettings store = settingsStore();
    const OpenResultWindows open = settings::readOpenResultWindows(store);
    if (open.responseH) {
        // Makes the window if needed, so hfrWindow is not null when the mode is set on the next
        // line.
        viewHFR();
        hfrWindow->setMode(open.modeH == 1 ? ViewMode::PolarMap : ViewMode::Chart);
    }
    if (open.responseV) {
        viewVFR();
        vfrWindow->setMode(open.modeV == 1 ? ViewMode::PolarMap : ViewMode::Chart);
    }
    if (open.gain)
        viewGain();
    if (open.impedance)
        viewImp();
    if (open.directivity)
        viewDirectivity();
}

// The order is that of ResultWindowSlot. Entries are null for windows not made yet, so callers
// must test them, and the pointers hold only until the window's unique_ptr is reset.
std::vector<PlotWindow*> MainWindow::plotWindows() const
{
    return {hfrWindow.get(), vfrWindow.get(), gainWindow.get(), impWindow.get(), dirWindow.get()};
}

void MainWindow::updateTitle()
{
    // Qt shows "[*]" as "*" while the window is marked modified; a "[*]" in the path itself is
    // doubled so that it shows as typed.
    QString title = mainWindowTitle(m_document.path());
    // Must come before the insertion below, or the window's own mark would be doubled as well and
    // show as literal text.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    // Relies on the title ending in "]": one that ends in "[a.xvr]" then ends in "[a.xvr[*]]",
    // which shows as "[a.xvr*]" while there are unsaved changes.
    title.insert(title.size() - 1, QStringLiteral("[*]")); // after the file name, inside "[...]"
    setWindowTitle(title);
    updateModifiedMark();
}

void MainWindow::updateModifiedMark() { setWindowModified(m_document.isModified()); }

// Turns the state of the result windows into what the next recalculation has to fill. There is no
// flag for the gain window, whose data does not depend on the request.
RecalcRequest MainWindow::recalcRequest() const
{
    RecalcRequest r;
    const auto shown = [](const PlotWindow* w) { return w && w->isVisible(); };
    r.sumH = shown(hfrWindow.get());
    r.sumV = shown(vfrWindow.get());
    // The test of the sum comes first and also guards the pointer: it is true only if the window
    // exists and is visible.
    r.mapH = r.sumH && hfrWindow->viewFR()->mode() == ViewMode::PolarMap;
    r.mapV = r.sumV && vfrWindow->viewFR()->mode() == ViewMode::PolarMap;
    // The net flags are off only while a polar map is shown for that plane. With the horizontal
    // window on its map and the vertical one closed, sumH and mapH are true and netsH is false,
    // while sumV and mapV are false and netsV is true.
    r.netsH = !r.mapH;
    r.netsV = !r.mapV;
    r.workers = m_workers.get();
    r.impedance = shown(impWindow.get());
    r.directivity = shown(dirWindow.get());
    return r;
}

// Has to run whenever an input of recalcRequest() changes: a result window shown or hidden, or a
// response window switched between chart and map. Otherwise the document goes on working from the
// old request.
void MainWindow::syncViewRequest() { m_document.setViewRequest(recalcRequest()); }

// Watches the result windows, on which adoptPlotWindow() installs it. The event is passed on and
// never swallowed, so the windows still handle their own showing and hiding.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        for (PlotWindow* w : plotWindows())
            if (w == watched)
                syncViewRequest();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Runs after each recalculation the document announces. The visible windows first take over the
// new results and are then repainted together on the workers, so the repaint must not come before
// the loop.
void MainWindow::refreshViews(bool active, bool rebuild)
{
    std::vector<PlotView*> shown;
    for (PlotWindow* w : plotWindows()) {
        if (w && w->isVisible()) {
            w->refresh(rebuild);
            shown.push_back(w->view());
        }
    }
    repaintViews(shown, m_workers.get());
    // This loop does not test for visibility, so it also catches a response window whose map was
    // marked stale while it was not on screen.
    for (ResponseWindow* w : {hfrWindow.get(), vfrWindow.get()}) {
        if (w && w->viewFR()->mapStale())
            w->viewFR()->buildMap(); // not painted: the map is current all the same
    }
    const QString inactive = tr("NETWORK INACTIVE");
    if (!active) {
        const QString& reason = m_document.simulation().solver.inactiveReason;
        // With a reason the text is "NETWORK INACTIVE: " and the reason, otherwise just the first
        // part. Both begin with the same translated words, which is how the branch below
        // recognises its own notice and leaves others, such as "File saved.", alone.
        statusBar()->showMessage(reason.isEmpty() ? inactive : inactive + QStringLiteral(": ") + reason, 3000);
    } else if (statusBar()->currentMessage().startsWith(inactive)) {
        statusBar()->clearMessage(); // the network works (again): the notice no longer holds
    }
}

void MainWindow::fileNew()
{
    if (m_files->newProject())
        updateTitle();
}

void MainWindow::fileOpen()
{
    if (m_files->open()) {
        updateTitle();
        rememberProject();
    }
}

void MainWindow::fileSave()
{
    // save() turns into Save As for an untitled project, so the path may be new here. It is stored
    // only on success, while the title is renewed in either case.
    if (m_files->save())
        rememberProject(); // also a first save under a name
    updateTitle();
}

void MainWindow::fileSaveAs()
{
    if (m_files->saveAs())
        rememberProject();
    updateTitle();
}

// Called once for each result window, right after it is made and before it is first shown. The
// window then has no frame to measure yet, so FrameAllowance stands for it.
void MainWindow::adoptPlotWindow(PlotWindow& window, int slot)
{
    if (!window.placementStored()) {
        // The result windows go to the screen that holds the centre of the main window. screenAt()
        // returns null when that point lies on no screen, for instance in a gap between two; the
        // primary screen serves then.
        const QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect place =
                sideBySide(slot, ResultWindowSlots, window.size() + FrameAllowance, screen->availableGeometry());
            // The place includes the frame, so it is taken off for resize(). On a small screen the
            // window may come out larger than its share, because it is not made smaller than its
            // minimum size hint.
            window.resize((place.size() - FrameAllowance).expandedTo(window.minimumSizeHint()));
            window.move(place.topLeft());
        }
    }
    // The recalculation's threads also paint the window, build its map and trace its contours.
    window.view()->setWorkers(m_workers.get());
    // Pictures are saved through the same file dialogs as the project.
    window.setSaveNameChooser([this](QWidget* parent, const QString& caption, const QString& filter) {
        // The chooser is looked up at each call, so one set later through setFileChooser() is used
        // here too.
        return m_files->fileChooser().saveFileName(parent, caption, filter);
    });
    // Installed before the window is shown, so that its first Show event already updates the
    // document's request.
    window.installEventFilter(this);
}

// Returns the number of curves written, or -1 when the user cancelled or the export failed. As a
// slot of the menu action its result is ignored.
int MainWindow::fileExportCurves()
{
    const QString folder = m_files->fileChooser().directoryName(this, tr("Export Curves"));
    if (folder.isEmpty())
        return -1;
    // Every curve the command line writes, also those of windows that are not open: the
    // recalculation fills them only while asked to.
    RecalcRequest all = m_document.viewRequest();
    // Changes a copy of the current request, so map flags and workers stay as they are, and the
    // document's own view request is not replaced by this wider one.
    all.sumH = all.sumV = all.impedance = all.directivity = true;
    // The net flags are set as well because an open polar map switches them off for its plane in
    // recalcRequest().
    all.netsH = all.netsV = true;
    // Must come before exportCurves(), which reads the results from the simulation that this call
    // fills.
    m_document.recalculate(all);
    QString error;
    const int written = exportCurves(m_document.simulation(), folder, &error);
    if (written < 0) {
        QMessageBox::warning(this, tr("Export Curves"), error);
        return -1;
    }
    QMessageBox::information(this, tr("Export Curves"),
                             tr("%1 curves written to %2").arg(written).arg(QDir::toNativeSeparators(folder)));
    return written;
}

// Takes the owning pointer by reference, so that one method can make either response window on
// first use and find it again later.
void MainWindow::showResponseWindow(std::unique_ptr<ResponseWindow>& window, Plane plane, const QString& title)
{
    if (!window) {
        window = std::make_unique<ResponseWindow>(m_document.simulation(), plane, title, [this] {
            syncViewRequest(); // the window changed between its chart and its polar map
            m_document.refresh();
        });
        adoptPlotWindow(*window, plane == Plane::V ? SlotV : SlotH);
    }
    // Showing comes before the refresh: the Show event reaches eventFilter(), which adds this
    // window's sums to the request. Refreshed while still hidden, the window would have no data
    // asked for on its behalf.
    window->show();
    window->raise();
    m_document.refresh(); // the window is visible: the recalculation fills it
    window->view()->updateCurves(false);
}

void MainWindow::viewHFR() { showResponseWindow(hfrWindow, Plane::H, hfrWindowTitle()); }

void MainWindow::viewVFR() { showResponseWindow(vfrWindow, Plane::V, vfrWindowTitle()); }

void MainWindow::viewGain()
{
    // Gains are converted whatever is asked for.
    if (!gainWindow) {
        gainWindow = std::make_unique<GainWindow>(m_document.simulation(), gainWindowTitle());
        adoptPlotWindow(*gainWindow, SlotGain);
    }
    gainWindow->show();
    gainWindow->raise();
    m_document.refresh();
    gainWindow->view()->updateCurves(false);
}

void MainWindow::viewImp()
{
    if (!impWindow) {
        impWindow = std::make_unique<ImpedanceWindow>(m_document.simulation(), impWindowTitle());
        adoptPlotWindow(*impWindow, SlotImp);
    }
    // Same order as in showResponseWindow(): the impedance flag is set only once the window is
    // visible, so refresh() has to follow show().
    impWindow->show();
    impWindow->raise();
    m_document.refresh();
    impWindow->view()->updateCurves(false);
}

void MainWindow::createOptimiseAction()
{
    optimiseAct = new QAction(tr("Optimise..."), this);
    optimiseAct->setObjectName(QStringLiteral("optimiseAction"));
    connect(optimiseAct, &QAction::triggered, this, &MainWindow::optimise);
    auto* tools = new QMenu(tr("&Tools"), this);
    tools->addAction(optimiseAct);
    // Before the Help menu, which comes last.
    QAction* before = nullptr;
    // While the main window is being built there is no Help menu yet, so before stays null and
    // insertMenu() appends Tools; createHelpMenu() then puts Help behind it. If Help exists
    // already, Tools goes in front of it.
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text() == tr("&Help"))
            before = a;
    menuBar()->insertMenu(before, tools);
}

void MainWindow::optimise()
{
    QStringList selected;
    for (const SelectionEntry& e : m_editor->selection().entries()) {
        // The test for the kind must come before the cast, since the selection can also hold items
        // that are not parts with a value.
        if (isTweakable(e.item->kind))
            selected << static_cast<const PartItem*>(e.item)->label;
    }
    // The network must be built for the parts' values to be read.
    m_document.refresh();
    // The dialog gets the selected parts by label and reports back through two callbacks: the
    // first applies set-up and values together, the second stores the set-up alone. Both capture
    // this window, which is sound because exec() returns before optimise() does.
    OptimiseDialog dialog(
        m_document.model(), m_document.simulation(), selected,
        [this](const OptimiseSetup& setup, const QStringList& labels, const std::vector<double>& values) {
            m_document.applyOptimised(setup, labels, values, tr("Optimise"), tr("Optimiser Set-up"));
            updateTitle();
        },
        this,
        [this](const OptimiseSetup& setup) {
            m_document.setOptimiseSetup(setup, tr("Optimiser Set-up"));
            updateTitle();
        });
    dialog.exec();
}

namespace {

// The one local project file in a drag, else empty.
QString droppedProject(const QMimeData* mime)
{
    // A drag of several files, or of a link to a remote file, counts as no project, so it is
    // refused as a whole and no file is picked from it.
    if (!mime || mime->urls().size() != 1 || !mime->urls().first().isLocalFile())
        return QString();
    const QString path = mime->urls().first().toLocalFile();
    // The suffix is compared without regard to case, so "A.XVR" passes. isFile() turns away a
    // folder with such a name and a file that no longer exists.
    return path.endsWith(QLatin1String(".xvr"), Qt::CaseInsensitive) && QFileInfo(path).isFile() ? path : QString();
}

} // namespace

// Leaving the event unaccepted tells Qt that the window does not take this drag; the pointer then
// shows it, and dropEvent() is not called.
void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedProject(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // Looked up again, since the file may have gone between entering the window and the drop.
    const QString path = droppedProject(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop has finished: the file manager must not wait for the question
    // about unsaved changes.
    QTimer::singleShot(0, this, [this, path] { openProject(path); });
}

void MainWindow::viewDirectivity()
{
    if (!dirWindow) {
        dirWindow = std::make_unique<DirectivityWindow>(m_document.simulation(), dirWindowTitle());
        adoptPlotWindow(*dirWindow, SlotDir);
    }
    // The directivity flag follows the window's visibility, so here too show() comes before the
    // refresh that fills the window.
    dirWindow->show();
    dirWindow->raise();
    m_document.refresh();
    dirWindow->refresh(true);
}

// The steps depend on each other. The question comes first, because a cancelled or failed save
// must leave everything open and nothing stored. Then the list of open windows is written while
// they are still visible, then each window stores its own state, and only after that are they
// released.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_files->maybeSave()) {
        event->ignore();
        return;
    }
    saveGeometryToSettings();
    // Every plot window keeps its placement and ranges, the gain and impedance windows too
    // when the program is closed while they are open.
    for (PlotWindow* w : plotWindows())
        if (w)
            w->saveState();
    // The result windows are given no parent when they are made, so closing the main window would
    // not take them along. The reset pointers are null afterwards, which the destructor allows
    // for.
    hfrWindow.reset();
    vfrWindow.reset();
    gainWindow.reset();
    impWindow.reset();
    dirWindow.reset();
    event->accept();
}

} // namespace qb
