/*
 * Runs the schematic editor widget: mouse and key events become calls to the active tool or edits
 * of the shared model, followed by a recalculation in the simulation. The edit mode alone decides
 * which tool gets presses, moves, releases and the final paint step. New items are built outside
 * the model, put into the selection as plain pointers and moved into the placing tool, which then
 * owns them. Code that destroys items must therefore empty the selection first.
 */
#include "NetCanvas.h"

#include "CanvasItems.h"
#include "HitTest.h"
#include "PartDialogs.h"
#include "SchematicModel.h"
#include "StockDialogs.h"
#include "TweakDialog.h"
#include "engine/Simulation.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

namespace qb {

namespace {

// Scale factor of the plus key.
constexpr double PlusKeyFactor = 1.1;

} // namespace

// The starting schematic is created only in an empty model, so a model that already has content is
// shown as it is.
NetCanvas::NetCanvas(SchematicModel& model, Simulation& sim, QWidget* parent)
    : QWidget(parent), m_model(model), m_sim(sim)
{
    createActions();
    setFocusPolicy(Qt::StrongFocus);
    setMode(ModeIdle, false);
    resize(sizeHint());
    if (m_model.empty())
        createInitialSchematic(m_model);
}

NetCanvas::~NetCanvas() = default;

void NetCanvas::createActions()
{
    // One row for each action: the member that receives it, its text, and the slot it triggers. A
    // null icon or shortcut means the action has none.
    struct ActionRow {
        QAction* NetCanvas::*member;
        const char* text;
        const char* icon;
        const char* shortcut;
        void (NetCanvas::*slot)();
    };
    const ActionRow rows[] = {
        {&NetCanvas::actResistor, "Add &Resistor", ":/images/tbResistor.png", "Ctrl+R", &NetCanvas::addResistor},
        {&NetCanvas::actCapacitor, "Add &Capacitor", ":/images/tbCapacitor.png", "Ctrl+C", &NetCanvas::addCapacitor},
        {&NetCanvas::actInductor, "Add &Inductor", ":/images/tbInductor.png", "Ctrl+I", &NetCanvas::addInductor},
        {&NetCanvas::actDriver, "Add &Driver", ":/images/tbDriver.png", "Ctrl+D", &NetCanvas::addDriver},
        {&NetCanvas::actSource, "Add &Source", ":/images/tbSource.png", nullptr, &NetCanvas::addSource},
        {&NetCanvas::actGround, "Add &Ground", ":/images/tbGround.png", nullptr, &NetCanvas::addGround},
        {&NetCanvas::actLP, "Add &LP Filter...", nullptr, nullptr, &NetCanvas::addLP},
        {&NetCanvas::actHP, "Add &HP Filter...", nullptr, nullptr, &NetCanvas::addHP},
        {&NetCanvas::actSRLC, "Add Series RLC...", nullptr, nullptr, &NetCanvas::addSRLC},
        {&NetCanvas::actPRLC, "Add Paralel RLC...", nullptr, nullptr, &NetCanvas::addPRLC},
        {&NetCanvas::actZoomIn, "[+]", nullptr, nullptr, &NetCanvas::zoomIn},
        {&NetCanvas::actZoomOut, "[-]", nullptr, nullptr, &NetCanvas::zoomOut},
        {&NetCanvas::actTweak, "Tweak", nullptr, nullptr, &NetCanvas::tweak},
    };
    for (const ActionRow& s : rows) {
        // The canvas is the parent, so Qt deletes the actions together with it.
        auto* action = new QAction(tr(s.text), this);
        if (s.icon)
            action->setIcon(QIcon(QString::fromLatin1(s.icon)));
        if (s.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(s.shortcut)));
            addAction(action); // the shortcut works while the schematic has the focus
        }
        connect(action, &QAction::triggered, this, s.slot);
        this->*s.member = action;
    }

    // The menu uses the action members, so it can be filled only after the loop has set them. The
    // zoom and tweak actions are not part of it.
    contextMenu = new QMenu(this);
    contextMenu->addActions({actResistor, actCapacitor, actInductor, actDriver});
    contextMenu->addSeparator();
    contextMenu->addActions({actSource, actGround});
    contextMenu->addSeparator();
    contextMenu->addActions({actLP, actHP, actSRLC, actPRLC});
}

// ---- state

void NetCanvas::setMode(int mode, bool repaint)
{
    // tool() depends on m_editMode, so the old tool is fetched before the mode changes. leave()
    // and enter() run only when the tool itself changes: going from ModePressed to ModeMoving
    // stays with the move tool and calls neither.
    EditorTool& before = tool();
    m_editMode = mode;
    EditorTool& after = tool();
    if (&before != &after) {
        before.leave();
        after.enter();
    }
    // Items being placed follow the cursor with no button held, which Qt reports only with mouse
    // tracking on. ModeMoving leaves the tracking as it was, and the other modes turn it off.
    if (mode == ModePlacing)
        setMouseTracking(true);
    else if (mode != ModeMoving)
        setMouseTracking(false);
    if (repaint)
        update();
}

// Pressing and moving share one tool, so a press can grow into a drag without a change of tool. A
// mode without a case of its own, ModeIdle among them, gets the idle tool.
EditorTool& NetCanvas::tool()
{
    switch (m_editMode) {
    case ModeBanding: return m_bandTool;
    case ModePressed:
    case ModeMoving: return m_moveTool;
    case ModePlacing: return m_placeTool;
    case ModeWiring: return m_wireTool;
    default: return m_idleTool;
    }
}

// Writes row and col even when it returns false, so the result has to be tested before they are
// used as a grid point.
bool NetCanvas::toGrid(int x, int y, int& row, int& col) const
{
    GridPoint g;
    const bool on = qb::toGrid(m_gridPitch, x, y, g);
    row = g.row;
    col = g.col;
    return on;
}

// Asks for the current cursor position, for commands from keys and menus that come without a mouse
// position.
bool NetCanvas::cursorGrid(int& row, int& col) const
{
    const QPoint p = mapFromGlobal(QCursor::pos());
    return toGrid(p.x(), p.y(), row, col);
}

CanvasObject* NetCanvas::itemAt(int x, int y) const { return qb::itemAt(m_model, m_gridPitch, x, y); }

QSize NetCanvas::sizeHint() const { return gridCanvasSize(m_gridPitch); }

Result<> NetCanvas::recalculate(bool rebuild)
{
    // Without a rebuild the netlist is not extracted again, so the selected wires need no saving.
    if (!rebuild)
        return qb::recalculate(m_model, m_sim, false, recalcRequest(), m_hooks);
    // The netlist extraction may replace wires and junction markers of the schematic: those
    // selected are selected again by where they lie. Items being placed are not in it.
    SelectedWires selected;
    selected.takeFrom(m_selection, [this](const CanvasObject& item) { return !m_placeTool.owns(&item); });
    Result<> result = qb::recalculate(m_model, m_sim, true, recalcRequest(), m_hooks);
    selected.restoreTo(m_model, m_selection);
    return result;
}

void NetCanvas::schematicEdited(bool rebuild)
{
    m_model.markModified();
    recalculate(rebuild);
}

// Keeps a margin of 50 pixels around pos; without a scroll area there is nothing to do.
void NetCanvas::ensureVisible(const QPoint& pos)
{
    if (m_scrollArea)
        m_scrollArea->ensureVisible(pos.x(), pos.y(), 50, 50);
}

// False means that nothing was turned, and keyPressEvent then does not treat the key as an edit.
bool NetCanvas::rotateSelection(GridPoint point, bool repaint)
{
    if (!m_selection.rotateAbout(point.row, point.col))
        return false;
    if (repaint)
        update();
    return true;
}

// setMode calls the new tool's enter() when the tool changes. Here enter() therefore runs before
// begin(), while startWiring and startPlacing call begin() first; keep these orders when changing
// a tool.
void NetCanvas::startBand(const QPoint& pos)
{
    setMode(ModeBanding, false);
    m_bandTool.begin(pos);
}

void NetCanvas::startWiring(GridPoint point)
{
    m_wireTool.begin(point);
    setMode(ModeWiring, false);
}

// ---- placing and removing items

void NetCanvas::dropSelection()
{
    // The selection may point at items the placing tool owns, so it is emptied before they are
    // discarded.
    m_selection.clear();
    m_placeTool.discard();
}

void NetCanvas::startPlacing(OwnedItems items)
{
    m_placeTool.begin(std::move(items));
    setMode(ModePlacing, false);
}

namespace {

// Puts a new item at the cursor's grid point when the cursor is over the grid.
void moveToCursor(const NetCanvas& canvas, CanvasObject& item)
{
    int row = 0;
    int col = 0;
    if (canvas.cursorGrid(row, col)) {
        item.row = row;
        item.col = col;
    }
}

} // namespace

void NetCanvas::placeItem(std::unique_ptr<CanvasPart> part)
{
    moveToCursor(*this, *part);
    // Dropping comes before adding, or the new part would be thrown out of the selection again.
    // The pointer and the label are read before std::move leaves part empty. The label enters the
    // set at once, so the next proposed label is chosen with this one already known.
    dropSelection();
    m_selection.add(part.get());
    m_model.labels.insert(part->label);
    OwnedItems items;
    items.push_back(std::move(part));
    startPlacing(std::move(items));
    update();
}

void NetCanvas::placeGroup(const SectionTemplate& section)
{
    // With the cursor off the grid the section goes to row 10, column 10.
    GridPoint at;
    if (!cursorGrid(at.row, at.col))
        at = GridPoint{10, 10};
    // createSection works on the selection and the label set, so the old selection has to be gone
    // by then.
    dropSelection();
    OwnedItems items = createSection(section, at.row, at.col, m_model.labels, m_selection);
    if (items.empty())
        return;
    startPlacing(std::move(items));
}

void NetCanvas::deleteSelection()
{
    if (m_selection.empty())
        return;
    // The loop works on a copy, because the selection is emptied before the items it points at are
    // destroyed.
    const std::vector<SelectionEntry> entries = m_selection.entries();
    m_selection.forget();
    bool edited = false;
    for (const SelectionEntry& e : entries) {
        // An item still being placed belongs to the placing tool, so it is taken back from there
        // and discarded without counting as an edit. Anything else is deleted from the model.
        // Escape on a new resistor thus ends with edited still false, and the model is not marked
        // here.
        if (std::unique_ptr<CanvasObject> placing = m_placeTool.take(e.item)) {
            OwnedItems discarded;
            discarded.push_back(std::move(placing));
            discardItems(m_model, discarded);
        } else if (deleteItem(m_model, m_sim, e.item)) {
            edited = true;
        }
    }
    setMode(ModeIdle, false);
    if (edited)
        m_model.markModified();
    recalculate(true);
    update();
}

// The selection is dropped before the model is cleared, since its entries may point at the model's
// items. Nothing is recalculated: the result stores are emptied and the views are told to refresh,
// if that hook is set.
void NetCanvas::clearSchematic(bool createInitial)
{
    m_sim.clearAllStores(false);
    dropSelection();
    setMode(ModeIdle, false);
    m_model.clear();
    if (createInitial)
        createInitialSchematic(m_model);
    if (m_hooks.refreshViews)
        m_hooks.refreshViews(false, true);
    update();
}

// ---- commands

void NetCanvas::addSource()
{
    // A source does not go through placeItem, which would add its label to the model's label set.
    dropSelection();
    auto source = std::make_unique<CanvasPart>(KindSource);
    m_selection.add(source.get());
    moveToCursor(*this, *source);
    OwnedItems items;
    items.push_back(std::move(source));
    startPlacing(std::move(items));
}

void NetCanvas::addGround()
{
    dropSelection();
    auto ground = std::make_unique<CanvasGround>(0, 0);
    m_selection.add(ground.get());
    moveToCursor(*this, *ground);
    OwnedItems items;
    items.push_back(std::move(ground));
    startPlacing(std::move(items));
}

void NetCanvas::addResistor()
{
    // The part belongs to this function until the dialog is accepted. On cancel it is simply
    // deleted, and the selection and mode stay as they were. Capacitors and inductors work the
    // same way.
    auto part = std::make_unique<CanvasPart>(KindResistor);
    if (editResistor(this, *part, true, m_model.labels))
        placeItem(std::move(part));
}

void NetCanvas::addCapacitor()
{
    auto part = std::make_unique<CanvasPart>(KindCapacitor);
    if (editCapacitor(this, *part, true, m_model.labels))
        placeItem(std::move(part));
}

void NetCanvas::addInductor()
{
    auto part = std::make_unique<CanvasPart>(KindInductor);
    if (editInductor(this, *part, true, m_model.labels))
        placeItem(std::move(part));
}

void NetCanvas::addDriver()
{
    // An empty name means that the user cancelled or confirmed an empty text; either way no driver
    // is made.
    const QString name = askDriverName(this, m_model.labels);
    if (name.isEmpty())
        return;
    auto driver = std::make_unique<CanvasDriver>(&m_model.driverRegistry);
    driver->label = name;
    driver->symbol = 0;
    placeItem(std::move(driver));
}

void NetCanvas::zoomIn() { zoomTo(zoomedInPitch(m_gridPitch)); }

void NetCanvas::zoomOut() { zoomTo(zoomedOutPitch(m_gridPitch)); }

// The widget's size follows from the pitch, so a new pitch needs a resize as well as a repaint.
void NetCanvas::zoomTo(int pitch)
{
    if (pitch == m_gridPitch)
        return;
    m_gridPitch = pitch;
    resize(sizeHint());
    update();
}

void NetCanvas::tweak()
{
    std::vector<CanvasPart*> parts;
    // The values before tweaking, at the same indexes as parts, for the comparison at the end.
    std::vector<QString> before;
    for (const SelectionEntry& e : m_selection.entries()) {
        if (e.item->kind == KindResistor || e.item->kind == KindCapacitor || e.item->kind == KindInductor) {
            auto* part = static_cast<CanvasPart*>(e.item);
            parts.push_back(part);
            before.push_back(primaryValue(*part));
        }
    }
    if (parts.empty())
        return;
    // The callback recalculates without a rebuild, as tweaking changes values and not connections.
    runTweak(this, parts, [this] {
        recalculate(false);
        update();
    });
    // Only a lasting difference marks the model: a value taken from 10 to 12 and back to 10
    // compares equal and leaves it unmarked.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (primaryValue(*parts[i]) != before[i]) {
            m_model.markModified();
            break;
        }
    }
    update();
}

// The dialog runs before placeGroup reads the cursor, so the section starts where the cursor is
// after the dialog closes.
void NetCanvas::addLP() { placeGroup(askFilterSection(this, false)); }

void NetCanvas::addHP() { placeGroup(askFilterSection(this, true)); }

void NetCanvas::addSRLC() { placeGroup(askSeriesRlc(this)); }

void NetCanvas::addPRLC() { placeGroup(askParallelRlc(this)); }

void NetCanvas::scaleSelectedValue()
{
    if (m_selection.size() != 1)
        return;
    CanvasObject* item = m_selection.entries().front().item;
    item->scaleValue(PlusKeyFactor);
    // The kind is tested before the cast, and the element is synchronised after scaling so that it
    // gets the new value.
    if (isPartKind(item->kind))
        static_cast<CanvasPart*>(item)->syncElement();
    if (item->kind == KindResistor)
        m_model.markModified();
    recalculate(false);
    update();
}

// ---- events

void NetCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QSize size = gridCanvasSize(m_gridPitch);
    p.fillRect(QRect(QPoint(0, 0), size), SchematicStyle::standard().backgroundColor);
    p.setPen(QPen(Qt::black, 1));
    for (int r = 0; r < GridRows; ++r) {
        for (int c = 0; c < GridCols; ++c)
            p.drawPoint(gridPixel(m_gridPitch, GridPoint{r, c}));
    }
    // Antialiasing is turned on only after the grid points, which are drawn without smoothing.
    p.setRenderHint(QPainter::Antialiasing);
    for (const CanvasObject* item : m_model.drawList)
        item->paint(&p, m_gridPitch);
    // The active tool paints last, so its marks lie on top of the items.
    tool().paint(p);
}

PointerEvent NetCanvas::pointerEvent(const QMouseEvent& event) const
{
    PointerEvent e;
    e.pos = event.pos();
    e.onGrid = qb::toGrid(m_gridPitch, e.pos.x(), e.pos.y(), e.grid);
    e.button = event.button();
    e.buttons = event.buttons();
    e.modifiers = event.modifiers();
    return e;
}

// A press away from a grid point is dropped. Moves and releases are passed on regardless, so the
// tools have to look at onGrid themselves.
void NetCanvas::mousePressEvent(QMouseEvent* event)
{
    const PointerEvent e = pointerEvent(*event);
    if (e.onGrid)
        tool().press(e);
}

void NetCanvas::mouseMoveEvent(QMouseEvent* event) { tool().move(pointerEvent(*event)); }

void NetCanvas::mouseReleaseEvent(QMouseEvent* event) { tool().release(pointerEvent(*event)); }

void NetCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    CanvasObject* hit = itemAt(event->pos().x(), event->pos().y());
    if (!hit)
        return;
    bool accepted = false;
    bool rebuild = false;
    switch (hit->kind) {
    case KindResistor:
        accepted = editResistor(this, static_cast<CanvasPart&>(*hit), false, m_model.labels);
        break;
    case KindCapacitor:
        accepted = editCapacitor(this, static_cast<CanvasPart&>(*hit), false, m_model.labels);
        break;
    case KindInductor:
        accepted = editInductor(this, static_cast<CanvasPart&>(*hit), false, m_model.labels);
        break;
    case KindDriver:
        // Without a driver dialog callback this stays false, and the double click changes nothing.
        accepted = m_driverDialog && m_driverDialog(static_cast<CanvasDriver&>(*hit));
        // Only a driver asks for a new netlist; the other three kinds recalculate on the existing
        // one.
        rebuild = true;
        break;
    default:
        return;
    }
    if (!accepted)
        return;
    schematicEdited(rebuild);
    update();
}

void NetCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's commands start placing items, so it opens only when no other operation is under
    // way.
    if (m_editMode == ModeIdle)
        contextMenu->popup(event->globalPos());
}

void NetCanvas::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space: {
        GridPoint at;
        // The turn is about the grid point under the cursor; off the grid the key does nothing.
        if (!cursorGrid(at.row, at.col) || !rotateSelection(at, true))
            return;
        // Moving and placing recalculate on release; elsewhere the turn is an edit of its own.
        if (m_editMode != ModeMoving && m_editMode != ModePlacing)
            schematicEdited(true);
        return;
    }
    case Qt::Key_Plus:
        scaleSelectedValue();
        return;
    case Qt::Key_Escape:
        // Items being placed are also the selected ones, so deleting the selection cancels the
        // placing. In other modes the key is consumed without effect.
        if (m_editMode == ModePlacing)
            deleteSelection();
        return;
    case Qt::Key_Delete:
        deleteSelection();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void NetCanvas::keyReleaseEvent(QKeyEvent* event)
{
    if (m_editMode != ModeWiring) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // A held key also produces repeated release events; skipping them leaves the wire tool with
    // the real release.
    if (!event->isAutoRepeat())
        m_wireTool.keyRelease(event->key());
}

} // namespace qb
