#pragma once

#include <QMainWindow>
#include <memory>

class QAction;
class QMenu;
class QToolBar;

namespace qb {

class NetCanvas;
class ProjectDocument;
class SchematicModel;
class Simulation;

// The application's main window: the schematic editor in a scroll area, the File menu, the
// File, Edit and View toolbars, the project in the title and the status bar messages. Model
// and simulation are not owned and must outlive the window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Restores the stored geometry and loads projectPath when it is not empty.
    MainWindow(SchematicModel& model, Simulation& sim, const QString& projectPath = QString());
    ~MainWindow() override;

    NetCanvas& canvas() const { return *m_canvas; }
    ProjectDocument& document() const { return *m_document; }

    // Repaints the open result windows after a recalculation; active false also shows
    // "NETWORK INACTIVE" in the status bar for 3 seconds.
    void refreshViews(bool active, bool rebuild);
    // "Quillborne v2.0.4a [path]", the path shortened in its middle when very long.
    void updateTitle();

public Q_SLOTS:
    void fileNew();
    void fileOpen();
    void fileSave();
    void fileSaveAs();
    void viewHFR();
    void viewVFR();
    void viewGain();
    void viewImp();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createToolBars();
    void restoreGeometryFromSettings();
    void saveGeometryToSettings();

    Simulation& m_sim;
    QMenu* fileMenu = nullptr;
    QAction* exitAct = nullptr;
    QAction* newAct = nullptr;
    QAction* openAct = nullptr;
    QAction* saveAct = nullptr;
    QAction* saveAsAct = nullptr;
    QAction* hfrAct = nullptr;
    QAction* vfrAct = nullptr;
    QAction* gainAct = nullptr;
    QAction* impAct = nullptr;
    QToolBar* fileToolBar = nullptr;
    QToolBar* editToolBar = nullptr;
    QToolBar* viewToolBar = nullptr;
    NetCanvas* m_canvas = nullptr;
    std::unique_ptr<ProjectDocument> m_document;
};

} // namespace qb
