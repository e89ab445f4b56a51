// The schematic editor driven with real mouse and key events.

#include "Document.h"
#include "desktop_support.h"

#include "ProjectFile.h"
#include "Netlist.h"
#include "WireCleanup.h"
#include "Simulation.h"
#include "SchematicItems.h"
#include "SchematicEditor.h"
#include "PartDialog.h"
#include "SchematicModel.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utility>

using namespace qb;
using qbtest::ModalAnswer;
using qbtest::px;

namespace {

// Accepts a component dialog with the given value text.
std::function<void(QWidget*)> acceptValue(const QString& value)
{
    // The callable keeps its own copy of the text, so it may run long after the caller's string is
    // gone. It clicks OK instead of calling accept(), so the dialog's own checks apply: a disabled
    // button ignores the click and the dialog stays open.
    return [value](QWidget* w) {
        w->findChild<QLineEdit*>("value")->setText(value);
        w->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    };
}

// A row and column held as one value, so that a single assertion compares both and a failure
// prints both.
struct GridPos {
    int row;
    int col;
};

// Takes a copy of the position, so a result kept from before a move does not change with the item.
GridPos posOf(const SchematicItem& o) { return GridPos{o.row, o.col}; }

// EXPECT_EQ finds this operator and the stream operator below by argument-dependent lookup, so
// both must stay in the namespace of GridPos.
bool operator==(const GridPos& a, const GridPos& b) { return a.row == b.row && a.col == b.col; }
std::ostream& operator<<(std::ostream& os, const GridPos& p) { return os << '(' << p.row << ", " << p.col << ')'; }

// Fixture of the editor tests. A test fills the model first, if it wants its own schematic, and
// then calls open(); what the mouse and key helpers do through the canvas is checked directly in
// the model. The helpers use the canvas without a check, so they need open() to have run.
class Editor : public ::testing::Test {
protected:
    // Creates and shows the editor; the model gets the initial schematic when still empty.
    SchematicEditor& open()
    {
        // The new editor is built on the same document before the assignment destroys the previous
        // one. A second call thus gives a fresh editor over the same model.
        canvas = std::make_unique<SchematicEditor>(doc);
        canvas->show();
        // Only a failure is recorded here and the test goes on, since the fatal assertions cannot
        // be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
        return *canvas;
    }

    // Adds a part directly to the model, without the editor and its dialogs. The model owns the
    // part; the returned pointer is only for looking at it and ends with the part.
    PartItem* addPart(ItemKind kind, const QString& label, int row, int col, const QString& value = "10")
    {
        auto p = std::make_unique<PartItem>(kind);
        p->label = label;
        p->row = row;
        p->col = col;
        // All three quantities get the same text whatever the kind, so a test can also check that
        // the ones it did not mean to change still hold it. The displayed text is made from them
        // afterwards.
        p->resistance = p->capacitance = p->inductance = value;
        p->updateValueText();
        return model.addPart(std::move(p));
    }

    // Puts the mouse cursor over grid point (row, col) and moves the mouse there.
    void pointAt(int row, int col)
    {
        // The global cursor and the mouse move sent to the widget go to the same pixel, so both
        // ways of asking for the mouse position agree. Row 10, column 10 is pixel (275, 275).
        QCursor::setPos(canvas->mapToGlobal(px(row, col)));
        QTest::mouseMove(canvas.get(), px(row, col));
    }

    void click(int row, int col, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        // The pixel comes from the default pitch of 25, with x from the column and y from the row:
        // (12, 14) is pixel (375, 325). After a zoom the helper would hit other grid points.
        QTest::mouseClick(canvas.get(), button, mods, px(row, col));
    }

    // Press at one grid point, drag over a nearby pixel to another, release there.
    void drag(GridPos from, GridPos to, Qt::KeyboardModifiers mods = {})
    {
        // The first move of two pixels is movement that still lies near the starting grid point;
        // the second goes straight to the target. Only the press and the release carry the
        // modifiers, as QTest's mouse move takes none.
        QTest::mousePress(canvas.get(), Qt::LeftButton, mods, px(from.row, from.col));
        QTest::mouseMove(canvas.get(), px(from.row, from.col) + QPoint(2, 2));
        QTest::mouseMove(canvas.get(), px(to.row, to.col));
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, mods, px(to.row, to.col));
    }

    // The wires as "row,col-row,col", ends in row-major order; with onlySelected those that are
    // selected, after checking that exactly the wires in the selection carry the flag.
    using Lines = std::set<std::string>;
    // Describes wires by their end points and not by object, so that a comparison holds even when
    // wires were replaced by others that cover the same points. Being a set, it shows two wires
    // over the same points as one line.
    Lines wireLines(bool onlySelected) const
    {
        Lines lines;
        for (const auto& w : model.wires) {
            // Selection is recorded twice, as a flag on the wire and as an entry in the editor's
            // selection, and the two must agree for each wire. Before open() there is no canvas,
            // so the flag is then expected to be off.
            EXPECT_EQ(w->selected, canvas && canvas->selection().contains(w.get()));
            if (onlySelected && !w->selected)
                continue;
            // A wire is stored as a start and a signed extent. One that starts at (5, 8) with an
            // extent of -2 columns ends at (5, 6); the swap turns it into "5,6-5,8", the same text
            // as a wire drawn the other way.
            std::pair<int, int> a{w->row, w->col};
            std::pair<int, int> b{w->row + w->dRow, w->col + w->dCol};
            if (b < a)
                std::swap(a, b);
            lines.insert(std::to_string(a.first) + ',' + std::to_string(a.second) + '-' + std::to_string(b.first) + ','
                         + std::to_string(b.second));
        }
        return lines;
    }

    // Saves what the editor shows, to look at.
    void saveShot(const QString& name) const { canvas->grab().save(QStringLiteral(QB_SCREENSHOT_DIR "/") + name); }

    // The order of these members matters: model and sim are references into doc and need it
    // constructed first, and canvas, declared last, is destroyed before the document it works on.
    Document doc;
    // Bound once for the whole test. Tests that call doc.load() go on using model and sim, so they
    // rely on the document keeping the same objects across a load.
    SchematicModel& model = doc.itemsInHand();
    const Simulation& sim = doc.simulation();
    std::unique_ptr<SchematicEditor> canvas;
};

} // namespace

TEST_F(Editor, PlacesEachKindAtTheCursorAndCommitsOnClick)
{
    // One row for each add command. An empty answer marks a kind that is placed without asking
    // anything in a dialog.
    const struct {
        const char* name;
        void (SchematicEditor::*add)();
        ItemKind kind;
        std::function<void(QWidget*)> answer;
    } cases[] = {
        {"source", &SchematicEditor::addSource, ItemKind::Source, {}},
        {"ground", &SchematicEditor::addGround, ItemKind::Ground, {}},
        {"resistor", &SchematicEditor::addResistor, ItemKind::Resistor, acceptValue("6.8")},
        {"capacitor", &SchematicEditor::addCapacitor, ItemKind::Capacitor, acceptValue("4.7")},
        {"inductor", &SchematicEditor::addInductor, ItemKind::Inductor, acceptValue("0.56")},
        {"driver", &SchematicEditor::addDriver, ItemKind::Driver,
         [](QWidget* w) {
             // The driver command asks for a name through an input dialog, which has no "value"
             // field, so acceptValue() does not fit here.
             auto* d = static_cast<QInputDialog*>(w);
             d->setTextValue("Woofer");
             d->accept();
         }},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts are taken anew in each round, because the model already holds the parts of the
        // initial schematic.
        const std::size_t partsBefore = model.parts.size();
        const std::size_t groundsBefore = model.grounds.size();
        const auto revision = model.revision;
        // The cursor must be in place before the command runs, since the new item is expected at
        // the grid point under it.
        pointAt(10, 10);
        // The answer must be waiting before the command is called: a modal dialog runs its own
        // event loop inside that call, and only the answer's timer can close it.
        std::unique_ptr<ModalAnswer> answer = c.answer ? std::make_unique<ModalAnswer>(c.answer) : nullptr;
        (canvas.get()->*c.add)();

        ASSERT_EQ(canvas->editMode(), ModePlacing);
        ASSERT_EQ(canvas->selection().size(), 1u);
        // The same object is followed from the placement through the click that commits it, so the
        // pointer is still good for the checks after the click.
        SchematicItem* item = canvas->selection().entries()[0].item;
        EXPECT_EQ(item->kind, c.kind);
        EXPECT_EQ(posOf(*item), (GridPos{10, 10}));
        EXPECT_EQ(model.parts.size(), partsBefore); // not part of the schematic yet

        // While placing, the item follows the mouse without a button held; the click then commits
        // it at that point and ends the mode.
        pointAt(12, 14);
        EXPECT_EQ(posOf(*item), (GridPos{12, 14}));
        click(12, 14);
        EXPECT_EQ(canvas->editMode(), ModeIdle);
        EXPECT_TRUE(canvas->selection().empty());
        EXPECT_FALSE(item->selected);
        // The revision has to grow with the commit. Its exact step is left open.
        EXPECT_GT(model.revision, revision);
        if (c.kind == ItemKind::Ground)
            EXPECT_EQ(model.grounds.size(), groundsBefore + 1);
        else
            EXPECT_EQ(model.parts.size(), partsBefore + 1);

        canvas->selection().add(item); // remove it again for the next kind
        QTest::keyClick(canvas.get(), Qt::Key_Delete);
    }
    // Deleting the parts has to release their labels as well; what stays is "--", the label of the
    // source.
    EXPECT_EQ(model.labels, (std::set<QString>{"--"}));
}

// Covers what a band takes in, and when an earlier selection is dropped: at the press if it was a
// single item, at the release if there were several.
TEST_F(Editor, BandSelectsTheItemsOfRowsAndColumnsOneToThree)
{
    // R1 and R2 lie on the corners of the range, R3 is one row and column beyond it, and R4 has a
    // column inside but its row, 0, outside.
    PartItem* r1 = addPart(ItemKind::Resistor, "R1", 1, 1);
    PartItem* r2 = addPart(ItemKind::Resistor, "R2", 3, 3);
    PartItem* r3 = addPart(ItemKind::Resistor, "R3", 4, 4);
    addPart(ItemKind::Resistor, "R4", 0, 2);
    GroundItem* g = model.addGround(std::make_unique<GroundItem>(2, 3));
    // Both ends, (2, 1) and (3, 1), lie in the range. The wire on row 5 is the one that must be
    // left out.
    WireItem* inside = model.addWire(std::make_unique<WireItem>(2, 1, 3, 1));
    model.addWire(std::make_unique<WireItem>(5, 1, 5, 3));
    // The address in inside is compared further down, so the test relies on the cleanup leaving
    // that wire object in place.
    cleanUpWires(model);
    open();

    click(4, 4);
    ASSERT_TRUE(r3->selected);
    // With one item selected a press on empty space deselects it at once.
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_FALSE(r3->selected);
    EXPECT_EQ(canvas->editMode(), ModeBanding);
    // At pitch 25 the corners at 30 and 80 pixels stand for 1 and 3 (30 / 25 = 1.2, 80 / 25 = 3.2,
    // fractions dropped), so R2 at (3, 3) is expected in the band.
    QTest::mouseMove(canvas.get(), QPoint(60, 60));
    QTest::mouseMove(canvas.get(), QPoint(80, 80));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(80, 80));

    EXPECT_EQ(canvas->editMode(), ModeIdle);
    // Collected in a set, as the order in which the band finds the items does not matter.
    std::set<SchematicItem*> selected;
    for (const SelectionEntry& e : canvas->selection().entries())
        selected.insert(e.item);
    EXPECT_EQ(selected, (std::set<SchematicItem*>{r1, r2, g, inside}));

    // With several selected they stay highlighted until the release, when the band's
    // contents (here nothing) replace them.
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, px(20, 20));
    EXPECT_TRUE(r1->selected && r2->selected);
    QTest::mouseMove(canvas.get(), px(22, 22));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, px(22, 22));
    EXPECT_TRUE(canvas->selection().empty());
    EXPECT_FALSE(r1->selected || r2->selected);
}

// Turning a selection makes the wires be rebuilt, which can replace the selected objects. The test
// follows them by their end points through four quarter turns and back to the start.
TEST_F(Editor, SpaceTurnsABandSelectionAndKeepsItsWiresSelectedAcrossTheRebuild)
{
    // A source and ground, an L of wires to the resistor's left pin, and to its right a run of
    // two wires with a branch down to a ground at their junction (5, 8).
    addPart(ItemKind::Source, "--", 4, 2);
    // The source at (4, 2) and this ground meet at (5, 2). The run passes through that point in
    // its half turn and is split there.
    model.addGround(std::make_unique<GroundItem>(6, 2));
    model.addWire(std::make_unique<WireItem>(3, 2, 3, 4));
    model.addWire(std::make_unique<WireItem>(3, 4, 5, 4));
    PartItem* r = addPart(ItemKind::Resistor, "R1", 5, 5);
    model.addWire(std::make_unique<WireItem>(5, 6, 5, 8));
    model.addWire(std::make_unique<WireItem>(5, 8, 5, 10));
    model.addWire(std::make_unique<WireItem>(5, 8, 8, 8));
    model.addGround(std::make_unique<GroundItem>(9, 8));
    cleanUpWires(model);
    // Taken after the cleanup, so that the comparison at the end is between two wirings that were
    // both cleaned up.
    const Lines before = wireLines(false);
    open();

    // A band over rows 4 to 6 and columns 3 to 11: the resistor, the run and the junction.
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(290, 165));
    // The band is drawn from the lower right to the upper left, so its corners arrive in reverse
    // order. The final corner is given by the release, which lies away from the last move.
    QTest::mouseMove(canvas.get(), QPoint(200, 130));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(80, 105));
    // The four are the resistor, the two wires of the run and the junction at (5, 8). The branch
    // to (8, 8) starts in the band but ends below it and stays unselected.
    ASSERT_EQ(canvas->selection().size(), 4u);
    ASSERT_EQ(wireLines(true), (Lines{"5,6-5,8", "5,8-5,10"}));

    // Each turn moves the run so that the rebuild merges or splits it; the pieces stay selected
    // and the next turn takes them along, so the resistor stays joined to them.
    const struct {
        int orientation;
        Lines selected;
    } turns[] = {
        {1, {"6,5-10,5"}}, // merged: nothing meets the run at (8, 5)
        {2, {"5,0-5,2", "5,2-5,4"}}, // split where the source and the ground meet it
        {3, {"0,5-4,5"}},
        {0, {"5,6-5,8", "5,8-5,10"}}, // split at the junction again
    };
    // The turns go round the grid point under the cursor. With the cursor on the resistor it stays
    // at (5, 5) while the wires swing round it.
    pointAt(5, 5);
    // A quarter turn takes an offset of (r, c) from the cursor to (c, -r). The run from (5, 6) to
    // (5, 10) has offsets (0, 1) and (0, 5), which become (1, 0) and (5, 0): the line "6,5-10,5".
    for (const auto& t : turns) {
        SCOPED_TRACE(t.orientation);
        const auto revision = model.revision;
        QTest::keyClick(canvas.get(), Qt::Key_Space);
        EXPECT_EQ(r->orientation, t.orientation);
        EXPECT_EQ(posOf(*r), (GridPos{5, 5}));
        EXPECT_GT(model.revision, revision);
        EXPECT_EQ(wireLines(true), t.selected);
        EXPECT_TRUE(canvas->selection().contains(r));
        for (const SelectionEntry& e : canvas->selection().entries())
            EXPECT_TRUE(e.item->selected);
        saveShot(QStringLiteral("space-turn-%1.png").arg(t.orientation));
    }
    // After four quarter turns all wires, selected or not, must be where they began, with no piece
    // lost or left over from the rebuilds.
    EXPECT_EQ(wireLines(false), before);
}

TEST_F(Editor, DragMovesTheSelectionKeepingItsShape)
{
    PartItem* a = addPart(ItemKind::Resistor, "R1", 5, 5);
    PartItem* b = addPart(ItemKind::Resistor, "R2", 5, 8);
    open();
    click(5, 5);
    // Shift adds to the selection, where a plain click would replace it.
    click(5, 8, Qt::ShiftModifier);
    ASSERT_EQ(canvas->selection().size(), 2u);
    const auto revision = model.revision;

    // The drag goes two rows down and one column right, and both parts move by that: (5, 5) to (7,
    // 6) and (5, 8) to (7, 9).
    drag({5, 5}, {7, 6});
    EXPECT_EQ(posOf(*a), (GridPos{7, 6}));
    EXPECT_EQ(posOf(*b), (GridPos{7, 9}));
    EXPECT_TRUE(canvas->selection().empty()); // nothing stays selected after a move
    EXPECT_FALSE(a->selected || b->selected);
    EXPECT_EQ(canvas->editMode(), ModeIdle);
    EXPECT_GT(model.revision, revision);
}

TEST_F(Editor, DragOnAnUnselectedItemMovesOnlyThatOneToTheCursor)
{
    PartItem* a = addPart(ItemKind::Resistor, "R1", 5, 5);
    PartItem* b = addPart(ItemKind::Resistor, "R2", 5, 8);
    open();
    click(5, 5);
    // The press lies off b's grid point by a few pixels; b's centre jumps to the cursor's.
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, px(5, 8) + QPoint(6, -6));
    // The earlier selection goes with the press itself, before any movement, so a cannot be taken
    // along by the drag.
    EXPECT_FALSE(a->selected);
    QTest::mouseMove(canvas.get(), px(5, 8) + QPoint(8, -8));
    QTest::mouseMove(canvas.get(), px(10, 12) + QPoint(6, -6));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, px(10, 12) + QPoint(6, -6));
    // The release is at pixel (331, 269), nearest to grid point (10, 12) at (325, 275). The few
    // pixels between press and centre are not carried along.
    EXPECT_EQ(posOf(*b), (GridPos{10, 12}));
    EXPECT_EQ(posOf(*a), (GridPos{5, 5}));
}

TEST_F(Editor, PlacedSectionRotatesWithRightButtonAndSpaceUnlessItHasAGround)
{
    open();
    // The number after the orientation is the row offset from the cursor: -2 puts the resistor at
    // row 8 for a cursor at row 10.
    const SectionTemplate series{
        TemplateEntry{ItemKind::Resistor, 1, -2, 0, 0, 0, 8, 0, 0},
        TemplateEntry{ItemKind::Inductor, 1, 0, 0, 0, 0, 0, 1.3, 0},
        TemplateEntry{ItemKind::Capacitor, 1, 2, 0, 0, 0, 0, 0, 20},
    };
    pointAt(10, 10);
    canvas->placeGroup(series, "Place Series RLC");
    ASSERT_EQ(canvas->editMode(), ModePlacing);
    ASSERT_EQ(canvas->selection().size(), 3u);
    // The selection keeps the order of the template, so entry 0 is the resistor and entry 2 the
    // capacitor.
    auto* r = static_cast<PartItem*>(canvas->selection().entries()[0].item);
    auto* c = static_cast<PartItem*>(canvas->selection().entries()[2].item);
    EXPECT_EQ(r->label, "R1");
    EXPECT_EQ(posOf(*r), (GridPos{8, 10}));

    click(10, 10, {}, Qt::RightButton);
    // The resistor's offset (-2, 0) turns into (0, 2) and the capacitor's (2, 0) into (0, -2);
    // each part also turns itself, from orientation 1 to 2.
    EXPECT_EQ(posOf(*r), (GridPos{10, 12}));
    EXPECT_EQ(posOf(*c), (GridPos{10, 8}));
    EXPECT_EQ(r->orientation, 2);
    QTest::keyClick(canvas.get(), Qt::Key_Space);
    EXPECT_EQ(posOf(*r), (GridPos{12, 10}));
    EXPECT_EQ(r->orientation, 3);
    pointAt(11, 11); // the rotated shape follows the mouse
    // The offset is (2, 0) by now, so with the cursor at (11, 11) the resistor belongs at (13,
    // 11).
    EXPECT_EQ(posOf(*r), (GridPos{13, 11}));
    EXPECT_EQ(canvas->editMode(), ModePlacing);
    QTest::keyClick(canvas.get(), Qt::Key_Escape);
    // The three labels taken for the section are released when Escape drops it, although none of
    // its parts ever joined the model.
    EXPECT_EQ(model.labels, (std::set<QString>{"--"}));

    const SectionTemplate withGround{
        TemplateEntry{ItemKind::Inductor, 0, 0, 0, 0, 0, 0.1, 0.6, 0},
        TemplateEntry{ItemKind::Ground, 0, 2, 0},
    };
    pointAt(10, 10);
    canvas->placeGroup(withGround, "Place Low-Pass Filter");
    auto* l = static_cast<PartItem*>(canvas->selection().entries()[0].item);
    // Both gestures are tried, and neither may turn a section that contains a ground.
    click(10, 10, {}, Qt::RightButton);
    QTest::keyClick(canvas.get(), Qt::Key_Space);
    EXPECT_EQ(posOf(*l), (GridPos{10, 10}));
    EXPECT_EQ(l->orientation, 0);
}

TEST_F(Editor, EscapeDiscardsWhatIsBeingPlacedAndDeleteRemovesTheSelection)
{
    open();
    const auto revision = model.revision;
    QTest::keyClick(canvas.get(), Qt::Key_Escape); // idle: nothing happens
    EXPECT_EQ(canvas->editMode(), ModeIdle);

    pointAt(10, 10);
    {
        // The block ends the answer once the command has returned, so it cannot reach a later
        // dialog.
        ModalAnswer answer(acceptValue("10"));
        canvas->addResistor();
    }
    ASSERT_EQ(canvas->editMode(), ModePlacing);
    // A label is reserved as soon as the part is being placed, before the part belongs to the
    // schematic.
    EXPECT_EQ(model.labels.count("R1"), 1u);
    QTest::keyClick(canvas.get(), Qt::Key_Escape);
    EXPECT_EQ(canvas->editMode(), ModeIdle);
    EXPECT_EQ(model.labels.count("R1"), 0u); // the label is free again
    EXPECT_EQ(model.parts.size(), 1u);
    // Placing and dropping a part is no edit, so the revision must be the one from before.
    EXPECT_EQ(model.revision, revision);

    click(4, 2); // the source
    ASSERT_EQ(canvas->selection().size(), 1u);
    QTest::keyClick(canvas.get(), Qt::Key_Delete);
    EXPECT_TRUE(model.parts.empty());
    EXPECT_TRUE(canvas->selection().empty());
    EXPECT_GT(model.revision, revision);
}

TEST_F(Editor, NewPlacementDiscardsTheOneNotCommitted)
{
    open();
    pointAt(10, 10);
    {
        ModalAnswer answer(acceptValue("10"));
        canvas->addResistor();
    }
    // The ground is asked for while the resistor still hangs on the cursor; that resistor must go
    // and give back its label, as it would with Escape.
    canvas->addGround();
    EXPECT_EQ(model.labels.count("R1"), 0u);
    click(10, 10);
    // The one part is the source of the initial schematic, and the second ground is the one just
    // committed.
    EXPECT_EQ(model.parts.size(), 1u);
    EXPECT_EQ(model.grounds.size(), 2u);
}

TEST_F(Editor, CtrlDragDrawsAWireAndEachClickJoinsToThePreviousEnd)
{
    open();
    drag({2, 2}, {2, 6}, Qt::ControlModifier);
    EXPECT_EQ(canvas->editMode(), ModeWiring);
    ASSERT_EQ(model.wires.size(), 1u);
    // The text holds row, column, row extent and column extent: from (2, 2), no rows down and four
    // columns across, to (2, 6).
    EXPECT_EQ(model.wires[0]->toLine(), "2 2 0 4");

    // Clicks continue the line from the end of the previous wire: (2, 6), (4, 6), (4, 9).
    click(4, 6, Qt::ControlModifier);
    click(4, 9, Qt::ControlModifier);
    click(4, 9, Qt::ControlModifier); // on the end point itself: no wire
    ASSERT_EQ(model.wires.size(), 3u);
    EXPECT_EQ(model.wires[1]->toLine(), "2 6 2 0");
    EXPECT_EQ(model.wires[2]->toLine(), "4 6 0 3");

    // A drag starts a new line wherever it is; the next click continues from its end.
    drag({8, 2}, {8, 4}, Qt::ControlModifier);
    click(10, 4, Qt::ControlModifier);
    ASSERT_EQ(model.wires.size(), 5u);
    EXPECT_EQ(model.wires[3]->toLine(), "8 2 0 2");
    EXPECT_EQ(model.wires[4]->toLine(), "8 4 2 0");

    // Letting go of Ctrl ends the line. The next click must not join to (10, 4) but begin a new
    // line at its own point.
    QTest::keyRelease(canvas.get(), Qt::Key_Control);
    EXPECT_EQ(canvas->editMode(), ModeIdle);

    // Wiring that starts with clicks: the first only marks where the line begins.
    click(12, 2, Qt::ControlModifier);
    EXPECT_EQ(canvas->editMode(), ModeWiring);
    click(12, 5, Qt::ControlModifier);
    click(14, 5, Qt::ControlModifier);
    // Three clicks give two wires, on top of the five already there.
    ASSERT_EQ(model.wires.size(), 7u);
    EXPECT_EQ(model.wires[5]->toLine(), "12 2 0 3");
    EXPECT_EQ(model.wires[6]->toLine(), "12 5 2 0");
}

TEST_F(Editor, ZoomStopsAt51And8)
{
    // The step counts are the ones that reach the limit from 25; one more step in the same
    // direction must change nothing.
    const struct {
        void (SchematicEditor::*zoom)();
        int steps;
        int last;
    } cases[] = {{&SchematicEditor::zoomIn, 4, 51}, {&SchematicEditor::zoomOut, 5, 8}};
    for (const auto& c : cases) {
        open(); // at the initial pitch of 25
        for (int k = 0; k < c.steps; ++k)
            (canvas.get()->*c.zoom)();
        EXPECT_EQ(canvas->gridPitch(), c.last);
        (canvas.get()->*c.zoom)(); // no further
        EXPECT_EQ(canvas->gridPitch(), c.last);
        // The widget grows with the pitch, 31 pitches each way: 1581 pixels at a pitch of 51 and
        // 248 at 8.
        EXPECT_EQ(canvas->size(), QSize(c.last * 31, c.last * 31));
    }
}

TEST_F(Editor, PlusKeyScalesOnlyAResistor)
{
    const struct {
        ItemKind kind;
        const char* after;
        bool edited;
    } cases[] = {
        {ItemKind::Resistor, "11", true}, {ItemKind::Capacitor, "10", false}, {ItemKind::Inductor, "10", false}};
    // Filled before open(), so the model is not empty and gets no initial schematic. The number of
    // the kind also sets the column, which keeps the parts three columns apart.
    for (const auto& c : cases)
        addPart(c.kind, QString("X%1").arg(static_cast<int>(c.kind)), 3, 3 * static_cast<int>(c.kind));
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const auto revision = model.revision;
        // A plain click leaves just this part selected, which the use of entry 0 below relies on.
        click(3, 3 * static_cast<int>(c.kind));
        QTest::keyClick(canvas.get(), Qt::Key_Plus);
        const auto& part = static_cast<const PartItem&>(*canvas->selection().entries()[0].item);
        // An inductor has a resistance too, and the key must leave it at "10" just as it leaves
        // the inductance.
        EXPECT_EQ(part.resistance, c.kind == ItemKind::Resistor ? c.after : "10");
        EXPECT_EQ(part.capacitance, "10");
        EXPECT_EQ(part.inductance, "10");
        // A key press that changes no value must not count as an edit.
        EXPECT_EQ(model.revision > revision, c.edited);
    }
}

TEST_F(Editor, PlusKeyResultsFollow)
{
    ProjectSource source;
    ASSERT_TRUE(source.open(QStringLiteral(QB_TEST_DATA "/project/small.xvr")).ok());
    ASSERT_TRUE(doc.load(source).ok());
    open();
    PartItem* r1 = model.parts[1].get();
    ASSERT_EQ(r1->label, "R1");
    // Solving at 10 ohm first leaves results in the stores that are wrong for 11, so the checks
    // below fail if the key does not bring a new solution.
    doc.setPartValue(*r1, "10", Solve::Now);

    click(3, 5);
    QTest::keyClick(canvas.get(), Qt::Key_Plus);
    EXPECT_EQ(r1->resistance, "11");
    ASSERT_TRUE(sim.netlist.elementOf(*r1));
    EXPECT_DOUBLE_EQ(sim.netlist.elementOf(*r1)->R, 11.0);
    // A divider of 11 ohm over the driver's impedance.
    const ResponseCurve* gain = sim.resultStore.find("Woofer@NetGain");
    const ResponseCurve* z = sim.impedanceStore.find("Woofer@Imp");
    ASSERT_TRUE(gain && z);
    // The first, middle and last frequencies are checked. An impedance of 8 ohm, for example,
    // gives 8 / 19 = 0.421 with the new resistor, against 8 / 18 = 0.444 with the old one.
    for (std::size_t i : {std::size_t(0), sim.gridSize() / 2, sim.gridSize() - 1}) {
        const Complex expected = z->values[i] / (11.0 + z->values[i]);
        EXPECT_NEAR(std::abs(gain->values[i] - expected), 0.0, 1e-9) << i;
    }
}

TEST_F(Editor, DoubleClickOpensOnlyComponentDialogs)
{
    addPart(ItemKind::Resistor, "R1", 3, 5, "8");
    model.addWire(std::make_unique<WireItem>(8, 2, 8, 6));
    model.addGround(std::make_unique<GroundItem>(6, 2));
    addPart(ItemKind::Source, "--", 4, 2);
    open();

    const struct {
        const char* what;
        QPoint at;
    } nothing[] = {
        {"wire", px(8, 3) + QPoint(12, 0)}, {"ground", px(6, 2)}, {"source", px(4, 2)}, {"empty", px(12, 12)}};
    for (const auto& c : nothing) {
        // A dialog that opens against expectation is closed, so that the test fails instead of
        // hanging.
        ModalAnswer unexpected([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QTest::mouseDClick(canvas.get(), Qt::LeftButton, {}, c.at);
        // The event loop runs for longer than the 5 ms interval of the answer's timer, so a dialog
        // opened with a delay is noticed too.
        QTest::qWait(20);
        EXPECT_FALSE(unexpected.answered()) << c.what;
    }

    const auto revision = model.revision;
    std::vector<QWidget*> dialogs;
    for (const char* value : {"22", "33"}) {
        ModalAnswer edit([&dialogs, value](QWidget* w) {
            // The address is noted before the dialog is closed, to compare the two openings
            // afterwards.
            dialogs.push_back(w);
            acceptValue(value)(w);
        });
        QTest::mouseDClick(canvas.get(), Qt::LeftButton, {}, px(3, 5));
        // The double click returns only after the modal dialog has closed, so the new value can be
        // read at once.
        EXPECT_EQ(model.parts[0]->resistance, value);
    }
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0], dialogs[1]); // one dialog instance, reused
    // The dialog is looked for among the editor's children, so it has to have the editor as its
    // parent.
    EXPECT_EQ(canvas->findChildren<PartDialog*>().size(), 1);
    EXPECT_GT(model.revision, revision);
}
