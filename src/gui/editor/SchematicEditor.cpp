/*
 * Shows the schematic on a zoomable grid and carries the user's input to it. Mouse events become
 * PointerEvents for the tool of the current mode, and the tools call back here to change mode,
 * turn the selection or report an edit, which goes on to the document. New items, from a dialog, a
 * template or a paste, are put in the selection and handed to the place tool, which owns them
 * until a click commits them. The selection holds plain pointers, so it must let go of items
 * before they are replaced or deleted.
 */
#include "SchematicEditor.h"

#include "SchematicItems.h"
#include "Document.h"
#include "DriverCurves.h"
#include "HitTest.h"
#include "ItemPainter.h"
#include "PartDialog.h"
#include "SchematicModel.h"
#include "StockDialogs.h"
#include "TweakDialog.h"
#include "TweakValue.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QContextMenuEvent>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>

namespace qb {

namespace {

// Scale factor of the plus key.
constexpr double PlusKeyFactor = 1.1;

} // namespace

SchematicEditor::SchematicEditor(Document& document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
    // The document gets the address of a member, which is why the destructor takes it back with
    // null.
    m_document.keepSelected(&m_selection);
    connect(&m_document, &Document::aboutToReplaceItems, this, &SchematicEditor::letGoOfItems);
    connect(&m_document, &Document::schematicChanged, this, QOverload<>::of(&QWidget::update));
    createActions();
    setFocusPolicy(Qt::StrongFocus);
    setMode(ModeIdle, false);
    resize(sizeHint());
    // Comes last, so that the signals are connected and the actions and mode are set up before the
    // document changes.
    if (m_document.model().empty())
        m_document.newProject(); // the initial source and ground
}

SchematicEditor::~SchematicEditor() { m_document.keepSelected(nullptr); }

SchematicModel& SchematicEditor::itemsInHand() { return m_document.itemsInHand(); }

// Builds the actions from two tables that pair a member pointer with its text, shortcuts and slot.
// A new action needs its member and a row here; a place in the context menu is given separately at
// the end.
void SchematicEditor::createActions()
{
    struct ActionRow {
        QAction* SchematicEditor::*member;
        const char* text;
        const char* icon;
        const char* shortcut;
        void (SchematicEditor::*slot)();
    };
    const ActionRow rows[] = {
        {&SchematicEditor::actResistor, "Add &Resistor", ":/images/tbResistor.png", "Ctrl+R",
         &SchematicEditor::addResistor},
        {&SchematicEditor::actCapacitor, "Add &Capacitor", ":/images/tbCapacitor.png", "Ctrl+C",
         &SchematicEditor::addCapacitor},
        {&SchematicEditor::actInductor, "Add &Inductor", ":/images/tbInductor.png", "Ctrl+I",
         &SchematicEditor::addInductor},
        {&SchematicEditor::actDriver, "Add &Driver", ":/images/tbDriver.png", "Ctrl+D", &SchematicEditor::addDriver},
        {&SchematicEditor::actSource, "Add &Source", ":/images/tbSource.png", nullptr, &SchematicEditor::addSource},
        {&SchematicEditor::actGround, "Add &Ground", ":/images/tbGround.png", nullptr, &SchematicEditor::addGround},
        {&SchematicEditor::actLP, "Add &LP Filter...", nullptr, nullptr, &SchematicEditor::addLP},
        {&SchematicEditor::actHP, "Add &HP Filter...", nullptr, nullptr, &SchematicEditor::addHP},
        {&SchematicEditor::actSeriesRlc, "Add Series RLC...", nullptr, nullptr, &SchematicEditor::addSeriesRlc},
        {&SchematicEditor::actParallelRlc, "Add Paralel RLC...", nullptr, nullptr, &SchematicEditor::addParallelRlc},
        {&SchematicEditor::actZoomIn, "[+]", nullptr, nullptr, &SchematicEditor::zoomIn},
        {&SchematicEditor::actZoomOut, "[-]", nullptr, nullptr, &SchematicEditor::zoomOut},
        {&SchematicEditor::actTweak, "Tweak", nullptr, nullptr, &SchematicEditor::tweak},
    };
    for (const ActionRow& s : rows) {
        auto* action = new QAction(tr(s.text), this);
        if (s.icon)
            action->setIcon(QIcon(QString::fromLatin1(s.icon)));
        if (s.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(s.shortcut)));
            // Qt offers a shortcut only through a widget that holds its action, so actions without
            // one are not added here.
            addAction(action); // the shortcut works while the schematic has the focus
        }
        connect(action, &QAction::triggered, this, s.slot);
        this->*s.member = action;
    }

    // The platform's keys where the bindings above leave them free: Ctrl+C adds a capacitor
    // and Ctrl+D a driver, so Copy is Ctrl+Shift+C or Ctrl+Insert, Duplicate Ctrl+Shift+D.
    const struct {
        QAction* SchematicEditor::*member;
        const char* text;
        QList<QKeySequence> keys;
        void (SchematicEditor::*slot)();
    } clipboardRows[] = {
        {&SchematicEditor::actCut,
         "Cu&t",
         {QKeySequence(QStringLiteral("Ctrl+X")), QKeySequence(QStringLiteral("Shift+Del"))},
         &SchematicEditor::cutSelection},
        {&SchematicEditor::actCopy,
         "&Copy",
         {QKeySequence(QStringLiteral("Ctrl+Shift+C")), QKeySequence(QStringLiteral("Ctrl+Ins"))},
         &SchematicEditor::copySelection},
        {&SchematicEditor::actPaste,
         "&Paste",
         {QKeySequence(QStringLiteral("Ctrl+V")), QKeySequence(QStringLiteral("Shift+Ins"))},
         &SchematicEditor::paste},
        {&SchematicEditor::actDuplicate,
         "D&uplicate",
         {QKeySequence(QStringLiteral("Ctrl+Shift+D"))},
         &SchematicEditor::duplicateSelection},
    };
    for (const auto& row : clipboardRows) {
        auto* action = new QAction(tr(row.text), this);
        action->setShortcuts(row.keys);
        addAction(action);
        connect(action, &QAction::triggered, this, row.slot);
        this->*row.member = action;
    }

    // Filled after both loops, because the action members are set there.
    contextMenu = new QMenu(this);
    contextMenu->addActions({actResistor, actCapacitor, actInductor, actDriver});
    contextMenu->addSeparator();
    contextMenu->addActions({actSource, actGround});
    contextMenu->addSeparator();
    contextMenu->addActions({actLP, actHP, actSeriesRlc, actParallelRlc});
}

// ---- state

void SchematicEditor::setMode(int mode, bool repaint)
{
    // tool() follows m_editMode, so it is asked once before and once after the assignment.
    // Comparing tools rather than modes lets ModePressed pass into ModeMoving without a leave and
    // enter, which would reset the drag.
    EditorTool& before = tool();
    m_editMode = mode;
    EditorTool& after = tool();
    if (&before != &after) {
        before.leave();
        after.enter();
    }
    // Placed items follow the mouse with no button held, and Qt sends such moves only with
    // tracking on. The other modes need moves only during a drag, and ModeMoving leaves the
    // setting as it finds it.
    if (mode == ModePlacing)
        setMouseTracking(true);
    else if (mode != ModeMoving)
        setMouseTracking(false);
    if (repaint)
        update();
}

// A mode without a tool of its own, or an unknown number, falls to the idle tool.
EditorTool& SchematicEditor::tool()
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

// Writes row and col even when it returns false, so a caller with a fallback position has to set
// it afterwards or pass other variables.
bool SchematicEditor::toGrid(int x, int y, int& row, int& col) const
{
    GridPoint g;
    const bool on = qb::toGrid(m_gridPitch, x, y, g);
    row = g.row;
    col = g.col;
    return on;
}

bool SchematicEditor::cursorGrid(int& row, int& col) const
{
    const QPoint p = mapFromGlobal(QCursor::pos());
    return toGrid(p.x(), p.y(), row, col);
}

SchematicItem* SchematicEditor::itemAt(int x, int y) const { return qb::itemAt(m_document.model(), m_gridPitch, x, y); }

// Follows from the pitch alone, so the widget has to be resized whenever the pitch changes.
QSize SchematicEditor::sizeHint() const { return gridCanvasSize(m_gridPitch); }

void SchematicEditor::schematicEdited(bool rebuild, const QString& step)
{
    SchematicEdit edit;
    edit.step = step;
    // Tells the document whether the schematic's shape changed or only values in it.
    edit.scope = rebuild ? EditScope::Shape : EditScope::Values;
    m_document.applyEdit(std::move(edit));
}

void SchematicEditor::itemsPlaced(const QString& step, std::vector<DriverCurves> curves)
{
    SchematicEdit edit;
    edit.step = step;
    // The data of pasted drivers travels in the same edit as the items, so one undo step covers
    // both. The scope stays at SchematicEdit's default.
    edit.curvesAdded = std::move(curves);
    m_document.applyEdit(std::move(edit));
}

// Runs just before the document replaces its items. The selection would otherwise keep pointers to
// the old ones, and a drag under way would go on moving them.
void SchematicEditor::letGoOfItems()
{
    dropSelection();
    setMode(ModeIdle, false);
}

void SchematicEditor::ensureVisible(const QPoint& pos)
{
    if (m_scrollArea)
        m_scrollArea->ensureVisible(pos.x(), pos.y(), 50, 50);
}

// The result tells the Space key whether there is a turn to record; on false nothing is repainted
// either.
bool SchematicEditor::rotateSelection(GridPoint point, bool repaint)
{
    if (!m_selection.rotateAbout(point.row, point.col))
        return false;
    if (repaint)
        update();
    return true;
}

void SchematicEditor::startBand(const QPoint& pos)
{
    setMode(ModeBanding, false);
    m_bandTool.begin(pos);
}

void SchematicEditor::startWiring(GridPoint point)
{
    // WireTool has no enter of its own, so the press noted by begin is still there after the mode
    // change.
    m_wireTool.begin(point);
    setMode(ModeWiring, false);
}

// ---- placing and removing items

void SchematicEditor::dropSelection()
{
    m_selection.clear();
    // Deletes items that were still following the mouse, so after this call no pointer to them may
    // be used.
    m_placeTool.discard();
}

// The items must already be in the selection, since the place tool moves and paints the selection.
// When placing is already under way, setMode sees the same tool and calls no enter; begin has by
// then discarded the old items and reset the drag.
void SchematicEditor::startPlacing(OwnedItems items, const QString& step, std::vector<DriverCurves> curves)
{
    m_placeTool.begin(std::move(items), step, std::move(curves));
    setMode(ModePlacing, false);
    // Space and Escape act on what follows the mouse: the keyboard comes here, also from a menu
    // bar that a menu left with Escape kept it in.
    setFocus(Qt::OtherFocusReason);
}

namespace {

// Puts a new item at the cursor's grid point when the cursor is over the grid.
void moveToCursor(const SchematicEditor& canvas, SchematicItem& item)
{
    int row = 0;
    int col = 0;
    // Off the grid the item keeps the position it was made with until the mouse comes over the
    // grid.
    if (canvas.cursorGrid(row, col)) {
        item.row = row;
        item.col = col;
    }
}

} // namespace

void SchematicEditor::placeItem(std::unique_ptr<PartItem> part)
{
    moveToCursor(*this, *part);
    // Comes before the new label is entered, because discarding an earlier uncommitted part gives
    // its label back.
    dropSelection();
    // The selection keeps a plain pointer, which stays valid while ownership moves from part to
    // items and on to the place tool.
    m_selection.add(part.get());
    itemsInHand().labels.insert(part->label); // taken while it is placed, given back when discarded
    // Made while part still owns the item; it is moved from below.
    const QString step = tr("Place %1").arg(part->label);
    OwnedItems items;
    items.push_back(std::move(part));
    startPlacing(std::move(items), step);
    update();
}

void SchematicEditor::placeGroup(const SectionTemplate& section, const QString& step)
{
    GridPoint at;
    // With the cursor off the grid the group starts at row 10, column 10.
    if (!cursorGrid(at.row, at.col))
        at = GridPoint{10, 10};
    dropSelection();
    // Takes the label set and the selection along, so the new parts are named and selected when it
    // returns. No items means there is nothing to place.
    OwnedItems items = createSection(section, at.row, at.col, itemsInHand().labels, m_selection);
    if (items.empty())
        return;
    startPlacing(std::move(items), step);
}

// Handles both kinds of selected item: those still being placed are discarded and leave no undo
// step, those in the schematic go to the document as one deletion. Escape while placing ends here
// too.
void SchematicEditor::deleteSelection()
{
    if (m_selection.empty())
        return;
    // A copy, because the selection lets go of the items before the loop hands them on.
    const std::vector<SelectionEntry> entries = m_selection.entries();
    m_selection.forget();
    std::vector<SchematicItem*> held;
    for (const SelectionEntry& e : entries) {
        // take gives null for an item the place tool does not own, which is how items of the
        // schematic are told apart.
        if (std::unique_ptr<SchematicItem> placing = m_placeTool.take(e.item)) {
            OwnedItems discarded;
            discarded.push_back(std::move(placing));
            discardItems(itemsInHand(), discarded);
        } else {
            held.push_back(e.item);
        }
    }
    setMode(ModeIdle, false);
    m_document.deleteItems(held);
    update();
}

// ---- clipboard

namespace {

const QString ItemsMimeType = QStringLiteral("application/x-quillborne-items");

// Names an undo step by its size: with the verb Paste, a count of 1 gives "Paste 1 item" and 3
// gives "Paste 3 items".
QString countedStep(const QString& verb, std::size_t count)
{
    return count == 1 ? SchematicEditor::tr("%1 1 item").arg(verb)
                      : SchematicEditor::tr("%1 %2 items").arg(verb).arg(count);
}

} // namespace

// Fills both outputs from the selection. It returns false silently outside idle mode, and with the
// given notice when there was nothing to copy.
bool SchematicEditor::copySelected(ItemCopies& items, std::vector<DriverCurves>& curves, const QString& nothing)
{
    if (m_editMode != ModeIdle)
        return false;
    std::vector<const SchematicItem*> chosen;
    for (const SelectionEntry& e : m_selection.entries())
        if (!m_placeTool.owns(e.item))
            chosen.push_back(e.item);
    items = copyItems(chosen);
    curves.clear();
    for (const auto& item : items.items)
        if (item->kind == ItemKind::Driver)
            curves.push_back(copyDriverCurves(m_document.simulation(), static_cast<const DriverItem&>(*item).name8()));
    if (items.empty())
        Q_EMIT notice(nothing);
    return !items.empty();
}

void SchematicEditor::copySelection()
{
    ItemCopies copies;
    std::vector<DriverCurves> curves;
    if (!copySelected(copies, curves, tr("Nothing to copy: select parts or wires first.")))
        return;
    // The clipboard names this copy; the items and their data stay here, the text is for
    // other programs.
    static int copiesMade = 0;
    // Process id and a running number, such as 4711:3, so neither an earlier copy nor another
    // running instance has the same token.
    m_clipboardToken = QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(++copiesMade);
    auto* mime = new QMimeData;
    mime->setData(ItemsMimeType, m_clipboardToken);
    mime->setText(itemLinesText(copies));
    // The clipboard takes ownership of mime, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    m_copied = std::move(copies);
    m_copiedCurves = std::move(curves);
}

void SchematicEditor::cutSelection()
{
    // The same mode test as in copySelected, made first so that nothing is cut that was not
    // copied.
    if (m_editMode != ModeIdle || m_selection.empty())
        return;
    // Has to come before the cut: the copy reads the items and the drivers' curves while they
    // still exist.
    copySelection();
    const std::vector<SelectionEntry> entries = m_selection.entries();
    m_selection.forget();
    std::vector<SchematicItem*> held;
    for (const SelectionEntry& e : entries)
        held.push_back(e.item);
    m_document.cutItems(held);
    update();
}

void SchematicEditor::paste()
{
    // Allowed while placing as well: the new copies then replace those still following the mouse.
    if (m_editMode != ModeIdle && m_editMode != ModePlacing)
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // A different token means something else has been put on the clipboard since, so the items
    // kept here no longer stand for its content.
    if (m_copied.empty() || !mime || mime->data(ItemsMimeType) != m_clipboardToken) {
        Q_EMIT notice(tr("Nothing to paste: copy parts or wires first."));
        return;
    }
    placeCopies(m_copied, m_copiedCurves, tr("Paste"));
}

void SchematicEditor::duplicateSelection()
{
    // Local copies, so duplicating leaves the clipboard and what was last copied for pasting
    // unchanged.
    ItemCopies copies;
    std::vector<DriverCurves> curves;
    if (copySelected(copies, curves, tr("Nothing to duplicate: select parts or wires first.")))
        placeCopies(copies, curves, tr("Duplicate"));
}

void SchematicEditor::placeCopies(const ItemCopies& copies, const std::vector<DriverCurves>& curves,
                                  const QString& verb)
{
    // Comes before pasteItems, so that uncommitted items are out of the model in hand when the
    // copies are made against it.
    dropSelection();
    PastedItems pasted = pasteItems(copies, itemsInHand());
    std::vector<DriverCurves> pastedCurves;
    // Pairs each pasted driver with the curves of the one it was copied from and files them under
    // its new name, so that the original keeps its own.
    for (const auto& [copiedName, driver] : pasted.drivers)
        for (const DriverCurves& c : curves)
            if (c.name == copiedName)
                pastedCurves.push_back(renamedDriverCurves(c, driver->name8(), driver->label, driver->color));
    // Each item is held by its offset from the anchor: with the anchor at (5,5), an item at (7,9)
    // gets (2,4), which keeps the group's shape as it moves.
    for (const auto& item : pasted.items)
        m_selection.add(item.get(), item->row - copies.anchorRow, item->col - copies.anchorCol);
    // Without a cursor on the grid the copies land two steps down and right of the anchor, so they
    // do not lie exactly on the originals.
    GridPoint at{copies.anchorRow + 2, copies.anchorCol + 2};
    // A separate variable, because cursorGrid writes its arguments even when it fails and would
    // spoil the fallback.
    GridPoint cursor;
    if (cursorGrid(cursor.row, cursor.col))
        at = cursor;
    m_selection.moveTo(at.row, at.col);
    // Read before the call below, which moves the items away; the order in which arguments are
    // evaluated is not fixed.
    const std::size_t count = pasted.items.size();
    startPlacing(std::move(pasted.items), countedStep(verb, count), std::move(pastedCurves));
    update();
}

// ---- commands

void SchematicEditor::addSource()
{
    // A source gets no dialog and reserves no label, so it does not go through placeItem.
    dropSelection();
    auto source = std::make_unique<PartItem>(ItemKind::Source);
    m_selection.add(source.get());
    moveToCursor(*this, *source);
    OwnedItems items;
    items.push_back(std::move(source));
    startPlacing(std::move(items), tr("Place Source"));
}

void SchematicEditor::addGround()
{
    dropSelection();
    auto ground = std::make_unique<GroundItem>(0, 0);
    m_selection.add(ground.get());
    moveToCursor(*this, *ground);
    OwnedItems items;
    items.push_back(std::move(ground));
    startPlacing(std::move(items), tr("Place Ground"));
}

void SchematicEditor::addResistor()
{
    auto part = std::make_unique<PartItem>(ItemKind::Resistor);
    // The part belongs to nobody else yet, so when the dialog is declined it is simply freed. The
    // labels in use are passed for the dialog to check against.
    if (editResistor(this, *part, true, m_document.model().labels))
        placeItem(std::move(part));
}

void SchematicEditor::addCapacitor()
{
    auto part = std::make_unique<PartItem>(ItemKind::Capacitor);
    if (editCapacitor(this, *part, true, m_document.model().labels))
        placeItem(std::move(part));
}

void SchematicEditor::addInductor()
{
    auto part = std::make_unique<PartItem>(ItemKind::Inductor);
    if (editInductor(this, *part, true, m_document.model().labels))
        placeItem(std::move(part));
}

void SchematicEditor::addDriver()
{
    const QString name = askDriverName(this, m_document.model().labels);
    if (name.isEmpty())
        return;
    // The driver is made with the registry of the model it will be placed in.
    auto driver = std::make_unique<DriverItem>(&itemsInHand().driverRegistry);
    driver->label = name;
    driver->symbol = 0;
    placeItem(std::move(driver));
}

void SchematicEditor::zoomIn() { zoomTo(zoomedInPitch(m_gridPitch)); }

void SchematicEditor::zoomOut() { zoomTo(zoomedOutPitch(m_gridPitch)); }

// Returns early when the pitch stays the same, as it does at the end of the zoom range.
void SchematicEditor::zoomTo(int pitch)
{
    if (pitch == m_gridPitch)
        return;
    m_gridPitch = pitch;
    resize(sizeHint());
    update();
}

// Zooms by steps, positive for in, and scrolls so that the point under the pointer stays under it.
void SchematicEditor::zoomAbout(const QPoint& pos, int steps)
{
    const int before = m_gridPitch;
    int pitch = before;
    for (int i = 0; i < std::abs(steps); ++i)
        pitch = steps > 0 ? zoomedInPitch(pitch) : zoomedOutPitch(pitch);
    if (pitch == before)
        return;
    // Taken before the zoom, because pos() is the widget's place in the viewport and moves with
    // scrolling: a point at 300 in a widget at -200 is seen at 100.
    const QPoint inViewport = pos + this->pos(); // where the pointer is on the scroll area's viewport
    zoomTo(pitch);
    if (!m_scrollArea)
        return;
    // From pitch 10 to 20 the point at 300 moves to 600; to keep it at 100 in the viewport the bar
    // goes to 500. The zoom comes first, so that the bars already have the range of the new size.
    const QPointF scaled = QPointF(pos) * (double(pitch) / before);
    m_scrollArea->horizontalScrollBar()->setValue(qRound(scaled.x()) - inViewport.x());
    m_scrollArea->verticalScrollBar()->setValue(qRound(scaled.y()) - inViewport.y());
}

void SchematicEditor::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // A part of a notch left from an earlier zoom must not count towards the next one.
        m_wheelRest = 0;
        event->ignore(); // the scroll area scrolls
        return;
    }
    event->accept();
    // Falls back to the horizontal delta, which is where some platforms report the wheel while a
    // modifier is held.
    m_wheelRest += event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // Fine-grained devices send less than a notch at a time: with 120 to a notch, three deltas of
    // 50 make one step and leave 30. Division rounds towards zero, so -150 gives one step out and
    // leaves -30.
    const int notches = m_wheelRest / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRest -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        zoomAbout(event->position().toPoint(), notches);
}

void SchematicEditor::tweak()
{
    std::vector<PartItem*> parts;
    // Other selected items, such as wires and grounds, are passed over, so a mixed selection can
    // still be tweaked.
    for (const SelectionEntry& e : m_selection.entries()) {
        if (isTweakable(e.item->kind))
            parts.push_back(static_cast<PartItem*>(e.item));
    }
    if (parts.empty()) {
        Q_EMIT notice(tr("Nothing to tweak: select resistors, capacitors or inductors first."));
        return;
    }
    runTweak(this, m_document, parts);
    update();
}

// The dialog runs while the argument is evaluated, so placeGroup drops the selection and reads the
// cursor only after it has closed.
void SchematicEditor::addLP() { placeGroup(askFilterSection(this, false), tr("Place Low-Pass Filter")); }

void SchematicEditor::addHP() { placeGroup(askFilterSection(this, true), tr("Place High-Pass Filter")); }

void SchematicEditor::addSeriesRlc() { placeGroup(askSeriesRlc(this), tr("Place Series RLC")); }

void SchematicEditor::addParallelRlc() { placeGroup(askParallelRlc(this), tr("Place Parallel RLC")); }

void SchematicEditor::scaleSelectedValue()
{
    // Works on exactly one selected part; with none or several the plus key does nothing.
    if (m_selection.size() != 1)
        return;
    SchematicItem* item = m_selection.entries().front().item;
    if (!isPartKind(item->kind))
        return;
    auto& part = static_cast<PartItem&>(*item);
    m_document.scalePartValue(part, PlusKeyFactor, tr("Increase %1").arg(part.label));
}

// ---- events

void SchematicEditor::paintEvent(QPaintEvent*)
{
    // Painted from back to front: background, grid dots, items, then what the current tool shows.
    QPainter p(this);
    const QSize size = gridCanvasSize(m_gridPitch);
    p.fillRect(QRect(QPoint(0, 0), size), SchematicStyle::standard().backgroundColor);
    p.setPen(QPen(Qt::black, 1));
    for (int r = 0; r < GridRows; ++r) {
        for (int c = 0; c < GridCols; ++c)
            p.drawPoint(gridPixel(m_gridPitch, GridPoint{r, c}));
    }
    // Switched on only now, so the grid dots stay sharp single pixels.
    p.setRenderHint(QPainter::Antialiasing);
    const ItemPainter items(p, m_gridPitch);
    for (const SchematicItem* item : m_document.model().drawList)
        items.paint(*item);
    tool().paint(p);
}

// The free toGrid is named with its namespace because the member of the same name hides it.
PointerEvent SchematicEditor::pointerEvent(const QMouseEvent& event) const
{
    PointerEvent e;
    e.pos = event.pos();
    e.onGrid = qb::toGrid(m_gridPitch, e.pos.x(), e.pos.y(), e.grid);
    e.button = event.button();
    e.buttons = event.buttons();
    e.modifiers = event.modifiers();
    return e;
}

void SchematicEditor::mousePressEvent(QMouseEvent* event)
{
    const PointerEvent e = pointerEvent(*event);
    if (e.onGrid)
        tool().press(e);
}

// Moves and releases are passed on even off the grid, unlike presses, so a gesture that ends
// outside it still ends.
void SchematicEditor::mouseMoveEvent(QMouseEvent* event) { tool().move(pointerEvent(*event)); }

void SchematicEditor::mouseReleaseEvent(QMouseEvent* event) { tool().release(pointerEvent(*event)); }

void SchematicEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    SchematicItem* hit = itemAt(event->pos().x(), event->pos().y());
    if (!hit)
        return;
    // A driver has its own dialog, which is supplied from outside; until it is set, a double click
    // on a driver does nothing.
    if (hit->kind == ItemKind::Driver) {
        if (!m_driverDialog)
            return;
        auto& driver = static_cast<DriverItem&>(*hit);
        const QString step = tr("Edit %1").arg(driver.label); // named as it was before the dialog
        if (const std::optional<DriverEdit> edit = m_driverDialog(driver))
            m_document.setDriverData(driver, *edit, step);
        return;
    }
    if (!isTweakable(hit->kind))
        return;
    auto& part = static_cast<PartItem&>(*hit);
    // The dialog edits a copy, which the document takes when it is accepted.
    const std::unique_ptr<SchematicItem> copy = part.clone();
    auto& edited = static_cast<PartItem&>(*copy);
    const std::set<QString>& labels = m_document.model().labels;
    // isTweakable has left three kinds, so what is neither resistor nor capacitor is an inductor.
    const bool accepted = hit->kind == ItemKind::Resistor ? editResistor(this, edited, false, labels)
        : hit->kind == ItemKind::Capacitor                ? editCapacitor(this, edited, false, labels)
                                                          : editInductor(this, edited, false, labels);
    if (accepted)
        m_document.setPartTexts(part, edited, tr("Edit %1").arg(part.label));
}

void SchematicEditor::contextMenuEvent(QContextMenuEvent* event)
{
    // Idle mode only, because the right button turns the items while they are moved or placed.
    if (m_editMode == ModeIdle)
        contextMenu->popup(event->globalPos());
}

void SchematicEditor::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Turns the selection about the grid point under the cursor, not about its own centre, so a
    // cursor off the grid turns nothing.
    case Qt::Key_Space: {
        GridPoint at;
        if (!cursorGrid(at.row, at.col) || !rotateSelection(at, true))
            return;
        // Moving and placing recalculate on release; elsewhere the turn is an edit of its own.
        if (m_editMode != ModeMoving && m_editMode != ModePlacing)
            schematicEdited(true, tr("Rotate"));
        return;
    }
    case Qt::Key_Plus: scaleSelectedValue(); return;
    case Qt::Key_Escape:
        // Only placing is cancelled; in other modes Escape is taken without effect and the
        // selection stays.
        if (m_editMode == ModePlacing)
            deleteSelection();
        return;
    case Qt::Key_Delete: deleteSelection(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void SchematicEditor::keyReleaseEvent(QKeyEvent* event)
{
    if (m_editMode != ModeWiring) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // A held key can repeat as pairs of release and press; without this test such a release of
    // Ctrl would end wiring while the key is still down.
    if (!event->isAutoRepeat())
        m_wireTool.keyRelease(event->key());
}

} // namespace qb
