#pragma once

#include "Recalc.h"
#include "EditHistory.h"
#include "EditorTools.h"
#include "Selection.h"
#include "StockSections.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QScrollArea;
class QUndoStack;

namespace qb {

class DriverItem;
class PartItem;
class SchematicModel;
class Simulation;

// The schematic editor: paints the grid and the items of a SchematicModel and turns mouse
// and key input into edits of it. Every edit that can change the results ends in a
// recalculation of the Simulation. It owns neither: both must outlive it. Its interaction
// states are handled by small tools (EditorTools.h); the widget only translates events.
class SchematicEditor : public QWidget, private EditorContext {
    Q_OBJECT
public:
    SchematicEditor(SchematicModel& model, Simulation& sim, QWidget* parent = nullptr);
    ~SchematicEditor() override;

    // How recalculations report (refreshViews, buildMap); empty hooks report nothing.
    void setRecalcHooks(RecalcHooks hooks) { m_hooks = std::move(hooks); }
    const RecalcHooks& recalcHooks() const { return m_hooks; }
    // What each recalculation asks for, from whoever shows the results (the main window, from
    // its open windows). Without a source only the gains and the input impedance are solved.
    void setRecalcRequestSource(std::function<RecalcRequest()> source) { m_requestSource = std::move(source); }
    RecalcRequest recalcRequest() const { return m_requestSource ? m_requestSource() : RecalcRequest(); }
    // The enclosing scroll area (not owned), scrolled to follow moved items.
    void setScrollArea(QScrollArea* area) { m_scrollArea = area; }
    // Opens the driver dialog for a double-clicked driver; true when it was accepted (the
    // driver's data may have changed). Without a hook a double-click on a driver does nothing.
    void setDriverDialogHook(std::function<bool(DriverItem&)> hook) { m_driverDialog = std::move(hook); }

    // The document's undo stack (not owned; null records nothing): every edit becomes one step
    // on it. Starts the history with the schematic as it is.
    void setUndoStack(QUndoStack* stack) { m_history.setStack(stack); }
    // The schematic as it is now starts the history, which is emptied (new or loaded project).
    void resetHistory() { m_history.reset(); }
    // Records the changes made to the schematic since the last step as one step called text;
    // false when nothing that is saved changed.
    bool recordEdit(const QString& text) { return m_history.record(text); }

    int gridPitch() const override { return m_gridPitch; }
    int editMode() const override { return m_editMode; }
    void setMode(int mode, bool repaint) override;
    Selection& selection() override { return m_selection; }

    // The grid point nearest to pixel (x, y), written in every case; true when on the grid.
    bool toGrid(int x, int y, int& row, int& col) const;
    // toGrid of the mouse cursor's current position.
    bool cursorGrid(int& row, int& col) const;
    SchematicItem* itemAt(int x, int y) const;

    // Starts placing a new component or driver at the cursor; its label joins `labels`.
    void placeItem(std::unique_ptr<PartItem> part);
    // Creates a stock section at the cursor (at (10, 10) when the cursor is off the grid)
    // and starts placing it; putting it down is the undo step called step.
    void placeGroup(const SectionTemplate& section, const QString& step);
    // Empties the schematic and the stores for a new or loaded project; with createInitial
    // the initial source and ground are created. The views are refreshed as inactive.
    void clearSchematic(bool createInitial);
    // Recalculates the network for recalcRequest(). With rebuild the wires are cleaned up first
    // (an edit of the schematic) and the netlist is extracted anew; `live` marks a step of a
    // drag (RecalcRequest::live).
    Result<> recalculate(bool rebuild, bool live = false);

    QSize sizeHint() const override;

    QAction* actSource = nullptr;
    QAction* actGround = nullptr;
    QAction* actResistor = nullptr;
    QAction* actCapacitor = nullptr;
    QAction* actInductor = nullptr;
    QAction* actDriver = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actTweak = nullptr;
    QAction* actHP = nullptr;
    QAction* actLP = nullptr;
    QAction* actSRLC = nullptr;
    QAction* actPRLC = nullptr;

public Q_SLOTS:
    void addSource();
    void addGround();
    void addResistor();
    void addCapacitor();
    void addInductor();
    void addDriver();
    void zoomIn();
    void zoomOut();
    void tweak();
    void addHP();
    void addLP();
    void addSRLC();
    void addPRLC();

Q_SIGNALS:
    // An edit changed the schematic (it counts as an unsaved change of the project).
    void modified();
    // A short note for the status bar (a command that found nothing to work on).
    void notice(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Ctrl + wheel zooms about the pointer, a notch a step of [+] or [-]; a plain wheel is left
    // to the scroll area, which scrolls.
    void wheelEvent(QWheelEvent* event) override;

private:
    // EditorContext
    SchematicModel& model() override { return m_model; }
    QWidget* widget() override { return this; }
    SchematicItem* itemAt(const QPoint& pos) const override { return itemAt(pos.x(), pos.y()); }
    void redraw() override { update(); }
    void ensureVisible(const QPoint& pos) override;
    bool rotateSelection(GridPoint point, bool repaint) override;
    void schematicEdited(bool rebuild, const QString& step) override;
    void startBand(const QPoint& pos) override;
    void startWiring(GridPoint point) override;

    // The wire clean-up (WireCleanup.h) applied to the schematic, the selection kept.
    void cleanUpWires();
    // Counts an edit in the model and tells the window.
    void markModified();
    void createActions();
    EditorTool& tool();
    PointerEvent pointerEvent(const QMouseEvent& event) const;
    // Starts placing items that already form the selection; putting them down is the undo
    // step called step.
    void startPlacing(OwnedItems items, const QString& step);
    // After an undo or redo: the schematic holds the step's state.
    void historyRestored();
    // Empties the selection, discarding items that were being placed.
    void dropSelection();
    void deleteSelection();
    void scaleSelectedValue();
    void zoomTo(int pitch);
    // Zooms by whole steps (in > 0), the grid point under pos (widget pixels) staying under
    // the pointer as far as the scroll area allows.
    void zoomAbout(const QPoint& pos, int steps);

    SchematicModel& m_model;
    Simulation& m_sim;
    RecalcHooks m_hooks;
    std::function<RecalcRequest()> m_requestSource;
    std::function<bool(DriverItem&)> m_driverDialog;
    QScrollArea* m_scrollArea = nullptr;
    QMenu* contextMenu = nullptr;
    int m_gridPitch = InitialGridPitch;
    int m_wheelRest = 0; // wheel angle not yet a whole notch (fine-grained wheels and touchpads)
    int m_editMode = ModeIdle;
    Selection m_selection;
    EditHistory m_history;

    IdleTool m_idleTool{*this};
    BandTool m_bandTool{*this};
    MoveTool m_moveTool{*this};
    PlaceTool m_placeTool{*this};
    WireTool m_wireTool{*this};
};

} // namespace qb
