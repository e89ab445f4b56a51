#pragma once

#include "DriverCurves.h"
#include "EditorTools.h"
#include "SchematicClipboard.h"
#include "Selection.h"
#include "StockSections.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QScrollArea;
class QUndoStack;

namespace qb {

class Document;
class DriverItem;
class PartItem;

// The schematic editor: paints the grid and the items of the document's schematic and turns
// mouse and key input into the document's verbs, which solve and record every edit. The
// document is not owned and must outlive the editor. Its interaction states are handled by
// small tools (EditorTools.h); the widget only translates events.
class SchematicEditor : public QWidget, private EditorContext {
    Q_OBJECT
public:
    SchematicEditor(Document& document, QWidget* parent = nullptr);
    ~SchematicEditor() override;

    // The enclosing scroll area (not owned), scrolled to follow moved items.
    void setScrollArea(QScrollArea* area) { m_scrollArea = area; }
    // Opens the driver dialog for a double-clicked driver; what it made of the driver when it
    // was accepted. Without a hook a double-click on a driver does nothing.
    using DriverDialogHook = std::function<std::optional<DriverEdit>(const DriverItem&)>;
    void setDriverDialogHook(DriverDialogHook hook) { m_driverDialog = std::move(hook); }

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
    QAction* actSeriesRlc = nullptr;
    QAction* actParallelRlc = nullptr;
    QAction* actCut = nullptr;
    QAction* actCopy = nullptr;
    QAction* actPaste = nullptr;
    QAction* actDuplicate = nullptr;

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
    void addSeriesRlc();
    void addParallelRlc();
    // The selected items with their values (and drivers with their data) onto the clipboard;
    // Cut removes them as one step.
    void copySelection();
    void cutSelection();
    // New copies of what was copied last, following the mouse until a click puts them down
    // (one step); nothing when the clipboard holds something else now.
    void paste();
    // Copy and paste in one, the clipboard left alone.
    void duplicateSelection();

Q_SIGNALS:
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
    SchematicModel& itemsInHand() override;
    QWidget* widget() override { return this; }
    SchematicItem* itemAt(const QPoint& pos) const override { return itemAt(pos.x(), pos.y()); }
    void redraw() override { update(); }
    void ensureVisible(const QPoint& pos) override;
    bool rotateSelection(GridPoint point, bool repaint) override;
    void schematicEdited(bool rebuild, const QString& step) override;
    void itemsPlaced(const QString& step, std::vector<DriverCurves> curves) override;
    void startBand(const QPoint& pos) override;
    void startWiring(GridPoint point) override;

    void createActions();
    EditorTool& tool();
    PointerEvent pointerEvent(const QMouseEvent& event) const;
    // Starts placing items that already form the selection; putting them down is the undo
    // step called step.
    void startPlacing(OwnedItems items, const QString& step, std::vector<DriverCurves> curves = {});
    // The document is about to replace its items (undo, redo, new, load): the selection and
    // whatever the mouse was doing end, items being placed are discarded.
    void letGoOfItems();
    // Empties the selection, discarding items that were being placed.
    void dropSelection();
    void deleteSelection();
    // Copies of the selected items (not of those being placed) with their drivers' data; false,
    // with `nothing` as a notice, when there are none (or a gesture is under way).
    bool copySelected(ItemCopies& items, std::vector<DriverCurves>& curves, const QString& nothing);
    // Starts placing new items made from copies, at the mouse (beside the originals when it is
    // off the grid); the step is named verb and the count.
    void placeCopies(const ItemCopies& copies, const std::vector<DriverCurves>& curves, const QString& verb);
    void scaleSelectedValue();
    void zoomTo(int pitch);
    // Zooms by whole steps (in > 0), the grid point under pos (widget pixels) staying under
    // the pointer as far as the scroll area allows.
    void zoomAbout(const QPoint& pos, int steps);

    Document& m_document;
    DriverDialogHook m_driverDialog;
    QScrollArea* m_scrollArea = nullptr;
    QMenu* contextMenu = nullptr;
    int m_gridPitch = InitialGridPitch;
    int m_wheelRest = 0; // wheel angle not yet a whole notch (fine-grained wheels and touchpads)
    int m_editMode = ModeIdle;
    Selection m_selection;
    // What Copy or Cut took last; the clipboard holds m_clipboardToken while it is current.
    ItemCopies m_copied;
    std::vector<DriverCurves> m_copiedCurves;
    QByteArray m_clipboardToken;

    IdleTool m_idleTool{*this};
    BandTool m_bandTool{*this};
    MoveTool m_moveTool{*this};
    PlaceTool m_placeTool{*this};
    WireTool m_wireTool{*this};
};

} // namespace qb
