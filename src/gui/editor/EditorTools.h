#pragma once

#include "DriverCurves.h"

#include "EditorGrid.h"
#include "SchematicEdits.h"

#include <QPoint>
#include <QString>
#include <Qt>
#include <memory>
#include <optional>
#include <utility>

class QPainter;
class QRubberBand;
class QWidget;

namespace qb {

class SchematicItem;
class SchematicModel;
class Selection;

// The editor's interaction states.
enum EditMode : int {
    ModeIdle = 0,
    ModeBanding = 1, // rubber band selection
    ModePressed = 2, // dragging a selection that has not moved yet
    ModeMoving = 3,
    ModePlacing = 4, // new items follow the mouse until a click commits them
    ModeWiring = 5, // Ctrl held: press-drag-release draws wires
};

// A mouse event as the tools see it.
struct PointerEvent {
    QPoint pos; // widget pixels
    GridPoint grid; // grid point nearest to pos
    bool onGrid = false; // whether `grid` lies on the grid
    Qt::MouseButton button = Qt::NoButton; // the button pressed or released
    Qt::MouseButtons buttons; // the buttons held
    Qt::KeyboardModifiers modifiers;
};

// What the editor widget offers its tools.
class EditorContext {
public:
    // The document's items, changed as a gesture goes (Document::itemsInHand).
    virtual SchematicModel& itemsInHand() = 0;
    virtual Selection& selection() = 0;
    virtual QWidget* widget() = 0;
    virtual int editMode() const = 0;
    virtual void setMode(int mode, bool repaint) = 0;
    virtual int gridPitch() const = 0;
    virtual SchematicItem* itemAt(const QPoint& pos) const = 0;
    virtual void redraw() = 0;
    // Scrolls so that pos is visible with a margin of 50 pixels.
    virtual void ensureVisible(const QPoint& pos) = 0;
    // Quarter turn of the selection about point; false when nothing turned.
    virtual bool rotateSelection(GridPoint point, bool repaint) = 0;
    // A gesture ended: the document solves the edit and records it as the undo step called step.
    virtual void schematicEdited(bool rebuild, const QString& step) = 0;
    // Items were put down: as schematicEdited, the data of pasted drivers entering the stores.
    virtual void itemsPlaced(const QString& step, std::vector<DriverCurves> curves) = 0;
    // Hand-overs from idle mode.
    virtual void startBand(const QPoint& pos) = 0;
    virtual void startWiring(GridPoint point) = 0;

protected:
    ~EditorContext() = default;
};

// One interaction state's handling of mouse and key input. The editor passes a press only
// when it lies on the grid.
class EditorTool {
public:
    explicit EditorTool(EditorContext& ctx)
        : m_ctx(ctx)
    { }
    virtual ~EditorTool() = default;
    EditorTool(const EditorTool&) = delete;
    EditorTool& operator=(const EditorTool&) = delete;

    virtual void enter() { }
    virtual void leave() { }
    virtual void press(const PointerEvent&) { }
    virtual void move(const PointerEvent&) { }
    virtual void release(const PointerEvent&) { }
    // True when the key release was taken.
    virtual bool keyRelease(int key);
    // Paints what the tool shows on top of the schematic.
    virtual void paint(QPainter&) const { }

protected:
    EditorContext& m_ctx;
};

// Click to select (Shift adds), drag a selection, press on empty space to start a band,
// Ctrl + press to start wiring.
class IdleTool : public EditorTool {
public:
    using EditorTool::EditorTool;
    void press(const PointerEvent& e) override;
    void move(const PointerEvent& e) override;
};

// The rubber band: on release every drawn item inside it becomes the selection.
class BandTool : public EditorTool {
public:
    using EditorTool::EditorTool;
    void begin(const QPoint& pos);
    void leave() override;
    void move(const PointerEvent& e) override;
    void release(const PointerEvent& e) override;

private:
    QPoint bandStart;
    QRubberBand* rubberBand = nullptr; // child of the editor widget, created on first use
};

// Moves the selection with the mouse one grid point at a time; remembers the last grid point
// a step was made at.
class SelectionDrag {
public:
    void reset() { m_last.reset(); }
    // Moves the selection to e's grid point; false when off the grid or already there.
    bool step(EditorContext& ctx, const PointerEvent& e);

private:
    std::optional<GridPoint> m_last;
};

// Modes 2 and 3: dragging selected items of the schematic.
class MoveTool : public EditorTool {
public:
    using EditorTool::EditorTool;
    void enter() override { m_drag.reset(); }
    void press(const PointerEvent& e) override;
    void move(const PointerEvent& e) override;
    void release(const PointerEvent& e) override;

private:
    SelectionDrag m_drag;
};

// New items following the mouse. It owns them until a left click commits them to the model.
class PlaceTool : public EditorTool {
public:
    using EditorTool::EditorTool;
    // Starts placing items (already in the selection); earlier uncommitted items are discarded.
    // Putting them down is the undo step called step; curves are the data of pasted drivers.
    void begin(OwnedItems items, const QString& step, std::vector<DriverCurves> curves = {});
    bool owns(const SchematicItem* item) const;
    // Gives up ownership of item (null when not owned).
    std::unique_ptr<SchematicItem> take(const SchematicItem* item);
    // Deletes every uncommitted item.
    void discard();

    void enter() override { m_drag.reset(); }
    void press(const PointerEvent& e) override;
    void move(const PointerEvent& e) override;
    void release(const PointerEvent& e) override;
    void paint(QPainter& p) const override;

private:
    OwnedItems m_pending;
    std::vector<DriverCurves> m_curves;
    QString m_step;
    SelectionDrag m_drag;
};

// Ctrl held: each press-drag-release draws a wire; a click joins the clicked point to the end
// of the previous wire (a click after a click continues the line from the last clicked point).
// Releasing Ctrl ends it.
class WireTool : public EditorTool {
public:
    using EditorTool::EditorTool;
    // Starts wiring with the left button pressed at start (the press that entered the mode).
    void begin(GridPoint start);
    void leave() override;
    void press(const PointerEvent& e) override;
    void move(const PointerEvent& e) override;
    void release(const PointerEvent& e) override;
    bool keyRelease(int key) override;
    void paint(QPainter& p) const override;

private:
    // The wire a release at the current point would draw; nothing when it would draw none.
    std::optional<std::pair<GridPoint, GridPoint>> pendingWire() const;

    std::optional<GridPoint> m_lastEnd; // end of the previous wire, or the first clicked point
    std::optional<GridPoint> m_press; // where the left button went down, while it is held
    GridPoint m_current; // where the held button has been dragged to
};

} // namespace qb
