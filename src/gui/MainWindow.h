#pragma once

#include "RecalcRequest.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QToolBar;

namespace qb {

class ResponseWindow;
class GainWindow;
class ImpedanceWindow;
class DirectivityWindow;
class Document;
class FileCommands;
class SchematicEditor;
class Workers;
class PlotWindow;

// The application's main window over one document: the schematic editor in a scroll area, the
// File menu, the File, Edit and PlotView toolbars, the project in the title and the status bar
// messages. It tells the document what its open windows show (Document::setViewRequest) and
// repaints them after every recalculation. The document is not owned and must outlive the window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Restores the stored geometry and loads projectPath when it is not empty.
    explicit MainWindow(Document& document, const QString& projectPath = QString());
    ~MainWindow() override;

    SchematicEditor& editor() const { return *m_editor; }
    Document& document() const { return m_document; }
    FileCommands& files() const { return *m_files; }

    // What the visible plot windows need from a recalculation: the sums of each response
    // window's plane, the polar map of one in map mode, the impedances for the impedance window.
    RecalcRequest recalcRequest() const;
    // Repaints the open result windows after a recalculation; active false also shows
    // "NETWORK INACTIVE" with the reason the network is inactive in the status bar for 3 seconds.
    void refreshViews(bool active, bool rebuild);
    // "Quillborne v<version> [path]", the path shortened in its middle when very long, with
    // an asterisk after the path while there are unsaved changes.
    void updateTitle();
    // Marks the title while the document has unsaved changes (Qt's "[*]"); called after every
    // edit and file command.
    void updateModifiedMark();
    // Opens again the result windows that were open when the program closed last, the
    // response windows in the mode they had; once the main window is shown.
    void reopenResultWindows();

public Q_SLOTS:
    void fileNew();
    void fileOpen();
    void fileSave();
    void fileSaveAs();
    void viewHFR();
    void viewVFR();
    void viewGain();
    void viewImp();
    // "Optimise...": the selected parts fitted to targets in a dialog of their own.
    void optimise();
    // Writes every current curve (after tweaks, saved or not) into a folder the user picks,
    // as `quillborne-cli export` does, and says how many and where. The count, -1 when
    // cancelled or failed.
    int fileExportCurves();
    // Opens a project without the file dialog (recent projects, a dropped file), asking first
    // about unsaved changes. A recent project that no longer exists is removed from the list
    // with a note in the status bar.
    bool openProject(const QString& path);
    // Help, "About Quillborne": version, licence and what the program does.
    void helpAbout();
    // Help, "Keyboard Shortcuts": the inputs of the schematic editor and the windows.
    void helpShortcuts();
    // The table of every driver's placement and the listening distance.
    void editPlacement();
    void viewDirectivity();

protected:
    void closeEvent(QCloseEvent* event) override;
    // A plot window shown or hidden changes what the document computes.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createActions();
    void createToolBars();
    void createPlacementMenu();
    void createHelpMenu();
    // The Edit menu's Undo and Redo, also on the File toolbar; they work on the document's stack.
    void createUndoActions();
    void restoreGeometryFromSettings();
    // Geometry, and which result windows were open at closing and in what mode.
    void saveGeometryToSettings();
    // Shows (creating on first use) the response window of a plane and fills it.
    void showResponseWindow(std::unique_ptr<ResponseWindow>& window, Plane plane, const QString& title);
    // Fills "Open Recent" from the settings; files no longer found are dropped with a note.
    void fillRecentMenu();
    // Puts the document's file first in the recent projects.
    void rememberProject();
    // What every new plot window gets from the main window; one opened for the first time
    // (no stored position) goes to its own place beside the others, slot of ResultWindowSlots.
    void adoptPlotWindow(PlotWindow& window, int slot);
    // The plot windows in refresh order: horizontal, vertical, gain, impedance, directivity
    // (absent ones null).
    std::vector<PlotWindow*> plotWindows() const;

    // The optimiser's menu entry.
    void createOptimiseAction();
    // Tells the document what the open windows show, from now on.
    void syncViewRequest();

    Document& m_document;
    // The threads that a recalculation and the repaint of the result windows share.
    std::unique_ptr<Workers> m_workers;
    QAction* optimiseAct = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* recentMenu = nullptr;
    QAction* exitAct = nullptr;
    QAction* newAct = nullptr;
    QAction* openAct = nullptr;
    QAction* saveAct = nullptr;
    QAction* saveAsAct = nullptr;
    QAction* exportCurvesAct = nullptr;
    QAction* hfrAct = nullptr;
    QAction* vfrAct = nullptr;
    QAction* gainAct = nullptr;
    QAction* impAct = nullptr;
    QMenu* driversMenu = nullptr;
    QAction* placementAct = nullptr;
    QMenu* editMenu = nullptr;
    QAction* undoAct = nullptr;
    QAction* redoAct = nullptr;
    QAction* dirAct = nullptr;
    QMenu* viewMenu = nullptr;
    QToolBar* fileToolBar = nullptr;
    QToolBar* editToolBar = nullptr;
    QToolBar* viewToolBar = nullptr;
    SchematicEditor* m_editor = nullptr;
    std::unique_ptr<FileCommands> m_files;
    // The plot windows: created on first use, parentless, hidden (not destroyed) when closed.
    std::unique_ptr<ResponseWindow> hfrWindow;
    std::unique_ptr<ResponseWindow> vfrWindow;
    std::unique_ptr<GainWindow> gainWindow;
    std::unique_ptr<ImpedanceWindow> impWindow;
    std::unique_ptr<DirectivityWindow> dirWindow;
};

} // namespace qb
