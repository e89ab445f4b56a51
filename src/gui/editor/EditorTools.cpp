/*
 * Turns mouse and key input into changes of the selection, the mode and the schematic, one tool
 * per kind of gesture. The idle tool selects, or hands over to banding, wiring or dragging through
 * m_ctx. The other tools keep the little state their gesture needs, go back to ModeIdle when it
 * ends, and report a finished change through schematicEdited or itemsPlaced, which makes it one
 * undo step. The band and wire tools also tidy up in leave, so a gesture cut short by a mode
 * change leaves nothing behind.
 */
#include "EditorTools.h"

#include "ItemPainter.h"
#include "SchematicItems.h"
#include "SchematicModel.h"
#include "Selection.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRubberBand>
#include <algorithm>

namespace qb {

namespace {

// The tools' texts belong to the editor's translation context.
QString tr(const char* text) { return QCoreApplication::translate("SchematicEditor", text); }

} // namespace

bool EditorTool::keyRelease(int) { return false; }

// ---- IdleTool

void IdleTool::press(const PointerEvent& e)
{
    if (e.button != Qt::LeftButton)
        return;
    // Tested before any hit, so a wire can start on top of an item.
    if (e.modifiers & Qt::ControlModifier) {
        m_ctx.startWiring(e.grid);
        return;
    }
    Selection& selection = m_ctx.selection();
    const bool shift = e.modifiers & Qt::ShiftModifier;
    SchematicItem* hit = m_ctx.itemAt(e.pos);
    if (hit && selection.contains(hit)) {
        // A following drag moves the whole selection; Shift leaves it as it is.
        if (!shift)
            selection.anchorAt(e.grid.row, e.grid.col);
        return;
    }
    if (hit) {
        if (!shift)
            selection.clear();
        selection.add(hit);
        m_ctx.redraw();
        return;
    }
    // A single selected item is dropped at once; a larger selection stays until the band's release
    // replaces it.
    if (selection.size() == 1) {
        selection.clear();
        m_ctx.redraw();
    }
    m_ctx.startBand(e.pos);
}

void IdleTool::move(const PointerEvent& e)
{
    // A press on an item leaves it selected and the mode idle, so the first move with the button
    // held starts the drag.
    if ((e.buttons & Qt::LeftButton) && !m_ctx.selection().empty())
        m_ctx.setMode(ModePressed, false);
}

// ---- BandTool

void BandTool::begin(const QPoint& pos)
{
    bandStart = pos;
    if (!rubberBand)
        rubberBand = new QRubberBand(QRubberBand::Rectangle, m_ctx.widget());
    // The widget is reused, so the last band's rectangle is collapsed before it shows again.
    rubberBand->setGeometry(QRect(bandStart, QSize()));
    rubberBand->show();
}

void BandTool::leave()
{
    if (rubberBand)
        rubberBand->hide();
}

// Dragging up or left puts the second corner before the first; normalized swaps them, as a widget
// needs a positive size.
void BandTool::move(const PointerEvent& e) { rubberBand->setGeometry(QRect(bandStart, e.pos).normalized()); }

void BandTool::release(const PointerEvent& e)
{
    if (e.button != Qt::LeftButton)
        return;
    rubberBand->hide();
    const GridRange r = bandRange(QRect(bandStart, e.pos), m_ctx.gridPitch());
    Selection& selection = m_ctx.selection();
    // The band replaces the selection, so one that encloses nothing leaves it empty.
    selection.clear();
    for (SchematicItem* item : m_ctx.itemsInHand().drawList) {
        if (item->isInside(r.row0, r.col0, r.row1, r.col1))
            selection.add(item);
    }
    m_ctx.setMode(ModeIdle, false);
    m_ctx.redraw();
}

// ---- SelectionDrag

bool SelectionDrag::step(EditorContext& ctx, const PointerEvent& e)
{
    // After a reset m_last is empty, so the first event on the grid counts as a step whatever its
    // point; after that only a change of grid point does.
    if (!e.onGrid || (m_last && *m_last == e.grid))
        return false;
    ctx.selection().moveTo(e.grid.row, e.grid.col);
    m_last = e.grid;
    return true;
}

// ---- MoveTool

void MoveTool::press(const PointerEvent& e)
{
    // The turn is not reported here: the release that ends the drag records move and turns as one
    // step.
    if (e.button == Qt::RightButton && m_ctx.editMode() == ModeMoving)
        m_ctx.rotateSelection(e.grid, true);
}

void MoveTool::move(const PointerEvent& e)
{
    if (!m_drag.step(m_ctx, e))
        return;
    // Both modes belong to this tool, so the change calls neither leave nor enter and m_drag keeps
    // its last point.
    if (m_ctx.editMode() == ModePressed)
        m_ctx.setMode(ModeMoving, false);
    m_ctx.redraw();
    m_ctx.ensureVisible(e.pos);
}

void MoveTool::release(const PointerEvent& e)
{
    if (e.button != Qt::LeftButton)
        return;
    if (m_ctx.editMode() == ModePressed) {
        m_ctx.setMode(ModeIdle, false); // a click: the selection stays
        return;
    }
    m_ctx.selection().clear();
    m_ctx.setMode(ModeIdle, false);
    m_ctx.schematicEdited(true, tr("Move"));
    m_ctx.redraw();
}

// ---- PlaceTool

void PlaceTool::begin(OwnedItems items, const QString& step, std::vector<DriverCurves> curves)
{
    // Must run while m_pending still holds the earlier items, because the selection points at
    // them. The new items are not in m_pending yet, so they stay selected.
    discard();
    m_pending = std::move(items);
    m_curves = std::move(curves);
    m_step = step;
    m_drag.reset();
}

bool PlaceTool::owns(const SchematicItem* item) const
{
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [item](const std::unique_ptr<SchematicItem>& p) { return p.get() == item; });
}

// The item leaves m_pending without being committed or discarded; the caller has to do one of the
// two, as the editor's deleteSelection does.
std::unique_ptr<SchematicItem> PlaceTool::take(const SchematicItem* item)
{
    auto it = std::find_if(m_pending.begin(), m_pending.end(),
                           [item](const std::unique_ptr<SchematicItem>& p) { return p.get() == item; });
    if (it == m_pending.end())
        return nullptr;
    std::unique_ptr<SchematicItem> owned = std::move(*it);
    m_pending.erase(it);
    return owned;
}

void PlaceTool::discard()
{
    // Comes before discardItems, since owns looks the items up in m_pending.
    m_ctx.selection().removeIf([this](const SchematicItem& item) { return owns(&item); });
    discardItems(m_ctx.itemsInHand(), m_pending);
    m_curves.clear();
}

void PlaceTool::press(const PointerEvent& e)
{
    if (e.button == Qt::RightButton)
        m_ctx.rotateSelection(e.grid, true);
}

void PlaceTool::move(const PointerEvent& e)
{
    if (!m_drag.step(m_ctx, e))
        return;
    m_ctx.redraw();
    m_ctx.ensureVisible(e.pos);
}

void PlaceTool::release(const PointerEvent& e)
{
    if (e.button != Qt::LeftButton)
        return;
    commitItems(m_ctx.itemsInHand(), m_pending);
    m_ctx.selection().clear();
    m_ctx.setMode(ModeIdle, false);
    m_ctx.itemsPlaced(m_step, std::move(m_curves));
    // A moved-from vector has no promised content; clearing it keeps these curves out of the next
    // placement.
    m_curves.clear();
    m_ctx.redraw();
}

void PlaceTool::paint(QPainter& p) const
{
    const ItemPainter items(p, m_ctx.gridPitch());
    // The items being placed are the selection and are painted from there, on top of the
    // schematic.
    for (const SelectionEntry& e : m_ctx.selection().entries())
        items.paint(*e.item);
}

// ---- WireTool

void WireTool::begin(GridPoint start)
{
    m_lastEnd.reset();
    // The press that began wiring went to the idle tool, so it is entered here for the coming
    // release to find.
    m_press = start;
    m_current = start;
}

void WireTool::leave()
{
    m_lastEnd.reset();
    m_press.reset();
}

void WireTool::press(const PointerEvent& e)
{
    if (e.button != Qt::LeftButton)
        return;
    m_press = e.grid;
    m_current = e.grid;
    m_ctx.redraw();
}

void WireTool::move(const PointerEvent& e)
{
    if (!m_press || !e.onGrid || e.grid == m_current)
        return;
    m_current = e.grid;
    m_ctx.redraw();
}

// With the last end at (3,9), a drag from (5,2) to (5,7) gives that wire, while a click at (6,9)
// gives (3,9) to (6,9). The first click, or a click on the last end itself, gives none.
std::optional<std::pair<GridPoint, GridPoint>> WireTool::pendingWire() const
{
    if (!m_press)
        return std::nullopt;
    if (m_current != *m_press) // a drag
        return std::make_pair(*m_press, m_current);
    if (m_lastEnd && *m_lastEnd != *m_press) // a click
        return std::make_pair(*m_lastEnd, *m_press);
    return std::nullopt;
}

void WireTool::release(const PointerEvent& e)
{
    if (e.button != Qt::LeftButton || !m_press)
        return;
    if (const auto wire = pendingWire()) {
        const GridPoint a = wire->first;
        const GridPoint b = wire->second;
        m_ctx.itemsInHand().addWire(std::make_unique<WireItem>(a.row, a.col, b.row, b.col));
        m_ctx.schematicEdited(true, tr("Draw Wire"));
    }
    // The next click continues from where this wire, or this click, ended.
    m_lastEnd = m_current;
    // With no press pendingWire gives nothing, so the preview goes and moves without the button
    // are ignored.
    m_press.reset();
    m_ctx.redraw();
}

bool WireTool::keyRelease(int key)
{
    if (key == Qt::Key_Control) {
        // Leaving the mode forgets the press and the last end, so a wire still being dragged is
        // dropped, not drawn.
        m_ctx.setMode(ModeIdle, false);
        m_ctx.redraw();
    }
    return true;
}

void WireTool::paint(QPainter& p) const
{
    // Shares pendingWire with release, so the preview is exactly the wire that letting go would
    // add.
    const auto wire = pendingWire();
    if (!wire)
        return;
    p.setPen(SchematicStyle::standard().selectedPen);
    p.drawLine(gridPixel(m_ctx.gridPitch(), wire->first), gridPixel(m_ctx.gridPitch(), wire->second));
}

} // namespace qb
