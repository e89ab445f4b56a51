// The computing parts of the schematic editor and the main window: automatic labels, grid
// arithmetic, hit test, selection, sections, deletion, the title and the window settings.

#include "Settings.h"
#include "WindowTitle.h"
#include "Netlist.h"
#include "Simulation.h"
#include "AutoLabel.h"
#include "SchematicItems.h"
#include "EditorGrid.h"
#include "HitTest.h"
#include "SchematicEdits.h"
#include "SchematicModel.h"
#include "Selection.h"
#include "WireCleanup.h"

#include <QSettings>
#include <QDir>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace qb;

namespace {

// The model takes ownership; the returned pointer is only for looking at the part and is good
// while the model keeps it. The part is not put on the draw list, so a test that needs it there
// adds it itself.
PartItem* addPart(SchematicModel& m, ItemKind kind, const QString& label, int row, int col)
{
    // A driver needs its own class and the model's registry, from which it gets its colour. Both
    // branches become a pointer to PartItem, so the rest of the function treats the kinds alike.
    auto p =
        kind == ItemKind::Driver ? std::make_unique<DriverItem>(&m.driverRegistry) : std::make_unique<PartItem>(kind);
    // The label is set before the part is handed over, because the model also keeps a set of the
    // labels in use.
    p->label = label;
    p->row = row;
    p->col = col;
    return m.addPart(std::move(p));
}

// Both ends are included: numbered("R", 1, 999) holds R1 to R999.
std::set<QString> numbered(const QString& prefix, int from, int to)
{
    std::set<QString> s;
    for (int i = from; i <= to; ++i)
        s.insert(prefix + QString::number(i));
    return s;
}

} // namespace

// The first gap is filled, so R1 and R3 give R2, and r1 counts as R1. Labels with other prefixes
// do not matter. When 1 to 999 are all taken, or the kind gets no automatic label, the result is
// an empty string that the caller must expect.
TEST(AutoLabel, LowestFreeNumberIgnoringCase)
{
    const struct {
        std::set<QString> labels;
        ItemKind kind;
        const char* expected;
    } cases[] = {
        {{}, ItemKind::Resistor, "R1"},
        {{"R1", "R3"}, ItemKind::Resistor, "R2"},
        {{"r1"}, ItemKind::Resistor, "R2"},
        {{"R1", "L1"}, ItemKind::Capacitor, "C1"},
        {{"L1", "l2"}, ItemKind::Inductor, "L3"},
        {{"D1", "Woofer"}, ItemKind::Driver, "D2"},
        {numbered("R", 1, 999), ItemKind::Resistor, ""},
        {numbered("R", 2, 999), ItemKind::Resistor, "R1"},
        {{}, ItemKind::Source, ""},
        {{}, ItemKind::Wire, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextLabel(c.labels, c.kind), QString::fromLatin1(c.expected))
            << static_cast<int>(c.kind) << ' ' << c.expected;
}

TEST(EditorGrid, PixelToGridPoint)
{
    // Grid point 0 lies one pitch from the edge. The cases agree with (pixel - 12) / 25 in integer
    // division: 36 gives 24 / 25 = 0, 37 gives 1, 761 gives 749 / 25 = 29 and 762 gives 30, one
    // past the last point. Division towards zero is why pixel 0 still belongs to point 0.
    const struct {
        int x, y;
        bool on;
        int row, col;
    } cases[] = {
        {25, 25, true, 0, 0}, {36, 36, true, 0, 0},     {37, 37, true, 1, 1},    {150, 100, true, 3, 5},
        {0, 0, true, 0, 0},   {761, 761, true, 29, 29}, {762, 40, false, 1, 30}, {40, -40, false, -2, 1},
    };
    for (const auto& c : cases) {
        GridPoint g;
        EXPECT_EQ(toGrid(25, c.x, c.y, g), c.on) << c.x << ',' << c.y;
        // The point is filled in even when toGrid returns false, so callers have to look at the
        // result and not at the point.
        EXPECT_EQ(g, (GridPoint{c.row, c.col})) << c.x << ',' << c.y;
    }
    // Rows go with y and columns with x: row 3, column 5 is x (5 + 1) * 25 = 150 and y (3 + 1) *
    // 25 = 100.
    EXPECT_EQ(gridPixel(25, GridPoint{3, 5}), QPoint(150, 100));
    // Thirty points with a margin of one pitch on both sides make 31 * 25 = 775 pixels.
    EXPECT_EQ(gridCanvasSize(25), QSize(775, 775));
}

// A step is a factor of 1.2, rounded down: 36 goes to 43.2, so 43, and 25 goes down to 20.8, so
// 20. At 51 and at 8 a further step returns the same pitch. Because of the rounding, zooming in
// and out again need not lead back to the same pitch.
TEST(EditorGrid, ZoomStepsAndLimits)
{
    std::vector<int> in{25};
    for (int k = 0; k < 5; ++k)
        in.push_back(zoomedInPitch(in.back()));
    EXPECT_EQ(in, (std::vector<int>{25, 30, 36, 43, 51, 51}));
    std::vector<int> out{25};
    for (int k = 0; k < 6; ++k)
        out.push_back(zoomedOutPitch(out.back()));
    EXPECT_EQ(out, (std::vector<int>{25, 20, 16, 13, 10, 8, 8}));
}

TEST(EditorGrid, BandCoversRowsAndColumns)
{
    // 30 / 25 = 1 and 81 / 25 = 3, whichever corner the band started at.
    for (const QRect& band : {QRect(QPoint(30, 30), QPoint(80, 80)), QRect(QPoint(80, 80), QPoint(30, 30))}) {
        // The second band has its corners reversed, which gives the QRect a width of 30 - 80 + 1 =
        // -49. The range must still come out with its first row and column not above the last.
        const GridRange r = bandRange(band, 25);
        EXPECT_EQ(r.row0, 1);
        EXPECT_EQ(r.col0, 1);
        EXPECT_EQ(r.row1, 3);
        EXPECT_EQ(r.col1, 3);
    }
}

TEST(HitTest, PartsWiresAndGrounds)
{
    // At a pitch of 25 the resistor's centre is at pixel (150, 100). The horizontal wire runs
    // along y 75 from x 75 to 175, the vertical one along x 225 from y 125 to 225.
    SchematicModel m;
    PartItem* r = addPart(m, ItemKind::Resistor, "R1", 3, 5);
    WireItem* h = m.addWire(std::make_unique<WireItem>(2, 2, 2, 6));
    WireItem* v = m.addWire(std::make_unique<WireItem>(8, 8, 4, 8));
    // No pointer is kept because no click is expected to find this wire: the hit test works on
    // horizontal and vertical steps.
    m.addWire(std::make_unique<WireItem>(10, 10, 12, 12));
    GroundItem* g = m.addGround(std::make_unique<GroundItem>(6, 2));
    const struct {
        int x, y;
        SchematicItem* expected;
    } cases[] = {
        {150, 100, r}, // the resistor's centre
        {140, 90, r}, // still its grid point
        {175, 100, nullptr}, // its pin: components are hit at the centre only
        {112, 75, h}, // on the horizontal wire between columns 3 and 4
        {112, 82, h}, // 7 pixels off: within a third of the pitch
        {112, 84, nullptr}, // 9 pixels off
        {62, 75, nullptr}, // the step from column 1 to 2 under it is not the wire's
        {88, 75, h}, // the step from column 2 to 3 is
        {225, 162, v}, // on the vertical wire (given bottom to top)
        {225, 237, nullptr}, // below its lower end
        {287, 287, nullptr}, // on the diagonal wire
        {75, 175, g},        {-100, -100, nullptr},
    };
    // Pointers are compared, so the very item must be found and not just one of the same kind.
    for (const auto& c : cases)
        EXPECT_EQ(itemAt(m, 25, c.x, c.y), c.expected) << c.x << ',' << c.y;
}

TEST(Selection, EntriesFlagsAndMoves)
{
    // The items live on the stack and the selection only points to them, so it must not outlive
    // them nor delete them.
    PartItem a(ItemKind::Resistor);
    a.row = 3;
    a.col = 4;
    WireItem w(5, 5, 5, 8);
    Selection s;
    s.add(&a);
    s.add(&w);
    // Adding an item a second time changes nothing; a double entry would be counted and moved
    // twice.
    s.add(&a);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(a.selected && w.selected);

    // The anchor fixes each entry's offset: (0, 1) for the resistor and (2, 2) for the wire.
    // Moving to (10, 10) adds these offsets, which gives (10, 11) and (12, 12). A wire's extent is
    // relative to its start and therefore stays 3 columns.
    s.anchorAt(3, 3);
    s.moveTo(10, 10);
    EXPECT_EQ(a.row, 10);
    EXPECT_EQ(a.col, 11);
    EXPECT_EQ(w.row, 12);
    EXPECT_EQ(w.col, 12);
    EXPECT_EQ(w.dCol, 3);

    // Leaving the selection must also clear the item's own flag, since flag and entry list
    // describe the same state.
    s.removeIf([](const SchematicItem& o) { return o.kind == ItemKind::Wire; });
    EXPECT_FALSE(w.selected);
    EXPECT_EQ(s.size(), 1u);
    s.clear();
    EXPECT_FALSE(a.selected);
    EXPECT_TRUE(s.empty());
}

TEST(Selection, RotatesOnlyWhenEverythingCan)
{
    PartItem r(ItemKind::Resistor);
    r.row = 2;
    r.col = 4;
    GroundItem g(6, 2);
    Selection s;
    // An empty selection cannot be rotated and says so by returning false.
    EXPECT_FALSE(s.rotateAbout(2, 2));
    s.add(&r, 0, 2);
    // One item that cannot rotate blocks the whole turn. This has to be found out before anything
    // is changed, so the resistor keeps orientation 0.
    s.add(&g);
    EXPECT_FALSE(s.rotateAbout(2, 2));
    EXPECT_EQ(r.orientation, 0);
    EXPECT_EQ(g.row, 6);

    s.removeIf([](const SchematicItem& o) { return o.kind == ItemKind::Ground; });
    EXPECT_TRUE(s.rotateAbout(2, 2));
    EXPECT_EQ(r.row, 4); // a quarter turn clockwise about (2, 2)
    EXPECT_EQ(r.col, 2);
    EXPECT_EQ(r.orientation, 1);
    // The entry's offset turns with the part, from (0, 2) to (2, 0). With the old offset the next
    // move would put the part back beside the anchor instead of below it.
    EXPECT_EQ(s.entries()[0].dRow, 2);
    EXPECT_EQ(s.entries()[0].dCol, 0);
}

// The clean-up may split, merge or replace wires, so pointers to them cannot be kept across it.
// The selected stretches are remembered by place instead, and afterwards a wire is selected only
// if the remembered stretches cover all of it. One unselected piece in the middle leaves the
// merged wire unselected.
TEST(Selection, WiresAreFoundAgainByPlaceAfterTheWireCleanUp)
{
    struct Wire {
        int r0, c0, r1, c1;
        bool selected;
    };
    const struct {
        const char* what;
        std::vector<Wire> wires;
        bool groundAt6_6; // its pin (5, 6) splits a wire through it
        std::set<std::string> selectedAfter;
    } cases[] = {
        {"split", {{5, 2, 5, 10, true}}, true, {"5,2-5,6", "5,6-5,10"}},
        {"merged, both selected", {{5, 2, 5, 6, true}, {5, 6, 5, 10, true}}, false, {"5,2-5,10"}},
        {"merged with an unselected one", {{5, 2, 5, 6, true}, {5, 10, 5, 6, false}}, false, {}},
        {"reversed and merged", {{5, 6, 5, 2, true}, {5, 10, 5, 6, true}}, false, {"5,2-5,10"}},
        {"merged across an unselected piece", {{5, 2, 5, 4, true}, {5, 4, 5, 6, false}, {5, 6, 5, 8, true}}, false, {}},
        {"vertical, split", {{2, 6, 9, 6, true}, {5, 3, 5, 6, false}}, false, {"2,6-5,6", "5,6-9,6"}},
        {"diagonal", {{2, 2, 4, 5, true}, {4, 5, 6, 8, false}}, false, {"2,2-4,5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SchematicModel m;
        Selection selection;
        for (const Wire& w : c.wires) {
            WireItem* wire = m.addWire(std::make_unique<WireItem>(w.r0, w.c0, w.r1, w.c1));
            if (w.selected)
                selection.add(wire);
        }
        if (c.groundAt6_6)
            m.addGround(std::make_unique<GroundItem>(6, 6));
        // The resistor lies away from the wires and stays selected throughout, which shows that
        // only entries the clean-up can invalidate are taken out.
        PartItem* part = addPart(m, ItemKind::Resistor, "R1", 12, 12);
        selection.add(part);

        SelectedWires kept;
        // The filter accepts everything, yet the part stays: takeFrom itself leaves parts alone.
        // It has to run before the clean-up, while the wire pointers are still good.
        kept.takeFrom(selection, [](const SchematicItem&) { return true; });
        EXPECT_EQ(selection.size(), 1u); // only the part, which the clean-up keeps
        cleanUpWires(m);
        // Restoring needs the finished wire list, so it comes after the clean-up.
        kept.restoreTo(m, selection);

        std::set<std::string> selected;
        for (const auto& w : m.wires) {
            // The flag and the selection's entries must agree for every wire, including those the
            // clean-up has just made.
            EXPECT_EQ(w->selected, selection.contains(w.get()));
            if (!w->selected)
                continue;
            std::pair<int, int> a{w->row, w->col};
            std::pair<int, int> b{w->row + w->dRow, w->col + w->dCol};
            // A wire may run either way, so the smaller end, by row and then column, is written
            // first. A wire from (5, 6) with an extent of -4 columns becomes 5,2-5,6.
            if (b < a)
                std::swap(a, b);
            selected.insert(std::to_string(a.first) + ',' + std::to_string(a.second) + '-' + std::to_string(b.first)
                            + ',' + std::to_string(b.second));
        }
        EXPECT_EQ(selected, c.selectedAfter);
        EXPECT_TRUE(selection.contains(part));
    }
}

TEST(Selection, JunctionMarkersAreFoundAgainByPlace)
{
    SchematicModel m;
    // Three wires meet at (5, 6) and three at (2, 6), which gives the two junctions asserted
    // below.
    for (const auto& w :
         {std::array<int, 4>{5, 2, 5, 6}, {5, 6, 5, 10}, {5, 6, 9, 6}, {2, 2, 2, 6}, {2, 6, 2, 9}, {2, 6, 0, 6}})
        m.addWire(std::make_unique<WireItem>(w[0], w[1], w[2], w[3]));
    cleanUpWires(m);
    ASSERT_EQ(m.junctions.size(), 2u);
    Selection selection;
    selection.add(m.junctions[1].get()); // the one at (5, 6)
    // The index depends on the order in which the clean-up lists junctions. This check stops the
    // test if that order changes, before the wrong marker is followed.
    ASSERT_EQ(m.junctions[1]->row, 5);

    SelectedWires kept;
    kept.takeFrom(selection, [](const SchematicItem&) { return true; });
    EXPECT_TRUE(selection.empty());
    cleanUpWires(m);
    kept.restoreTo(m, selection);
    ASSERT_EQ(selection.size(), 1u);
    // Only kind and place are compared, because the marker found again may be a different object
    // from the one selected before.
    EXPECT_EQ(selection.entries()[0].item->kind, ItemKind::Junction);
    EXPECT_EQ(selection.entries()[0].item->row, 5);
    EXPECT_EQ(selection.entries()[0].item->col, 6);
}

// The source in row 4 has a pin in row 5, and so has a ground in row 6, so the two symbols fit
// together without a wire between them.
TEST(SchematicEdits, InitialSchematic)
{
    SchematicModel m;
    createInitialSchematic(m);
    ASSERT_EQ(m.parts.size(), 1u);
    EXPECT_EQ(m.parts[0]->kind, ItemKind::Source);
    EXPECT_EQ(m.parts[0]->row, 4);
    EXPECT_EQ(m.parts[0]->col, 2);
    ASSERT_EQ(m.grounds.size(), 1u);
    EXPECT_EQ(m.grounds[0]->row, 6);
    EXPECT_EQ(m.drawList.size(), 2u);
}

TEST(SchematicEdits, SectionLabelsOrientationValuesAndOffsets)
{
    // Rows and columns in an entry count from the section's origin, here (10, 10). For a wire the
    // next two numbers are its end, also from the origin, so columns 1 and 2 give an extent of 1
    // and not 2. The last three are resistance, inductance and capacitance.
    SectionTemplate t(6);
    t[0] = TemplateEntry{ItemKind::Inductor, 0, 0, 0, 0, 0, 0.1, 0.6, 0};
    t[1] = TemplateEntry{ItemKind::Capacitor, 1, 2, 2, 0, 0, 0, 0, 4.6875};
    t[2] = TemplateEntry{ItemKind::Ground, 0, 4, 2};
    t[3] = TemplateEntry{ItemKind::Wire, 0, 0, 1, 0, 2};
    t[4] = TemplateEntry{ItemKind::Driver, 0, 1, 1}; // not a section item: skipped
    t[5] = TemplateEntry{ItemKind::Inductor, 5, 0, 4, 0, 0, 0.1, 1.25, 0};
    std::set<QString> labels{"L1", "C1"};
    Selection sel;
    // The new items belong to the returned list and not to a model yet. The label set is updated
    // during the run, so the second inductor sees L2 as taken and becomes L3.
    OwnedItems items = createSection(t, 10, 10, labels, sel);

    ASSERT_EQ(items.size(), 5u);
    ASSERT_EQ(sel.size(), 5u);
    auto& l2 = static_cast<PartItem&>(*items[0]);
    auto& c2 = static_cast<PartItem&>(*items[1]);
    // The skipped driver leaves no gap: template entry 5 is item 4.
    auto& l3 = static_cast<PartItem&>(*items[4]);
    EXPECT_EQ(l2.label, "L2");
    EXPECT_EQ(c2.label, "C2");
    EXPECT_EQ(l3.label, "L3");
    EXPECT_EQ(labels, (std::set<QString>{"C1", "C2", "L1", "L2", "L3"}));
    EXPECT_EQ(l2.valueText, "0.6mH/0.1ohm");
    EXPECT_EQ(c2.valueText, "4.7uF");
    EXPECT_EQ(c2.orientation, 1);
    EXPECT_EQ(l3.orientation, 1); // 5 quarter turns are one
    EXPECT_EQ(c2.row, 12);
    EXPECT_EQ(c2.col, 12);
    const auto& w = static_cast<WireItem&>(*items[3]);
    EXPECT_EQ(w.row, 10);
    EXPECT_EQ(w.col, 11);
    EXPECT_EQ(w.dRow, 0);
    EXPECT_EQ(w.dCol, 1);
    // Each entry keeps its distance from the origin, so the whole section can be moved as one
    // afterwards.
    EXPECT_EQ(sel.entries()[1].dRow, 2);
    EXPECT_EQ(sel.entries()[1].dCol, 2);
    EXPECT_TRUE(items[2]->selected);
}

TEST(SchematicEdits, CommitHandsItemsToTheirLists)
{
    SchematicModel m;
    OwnedItems items;
    items.push_back(std::make_unique<WireItem>(1, 1, 1, 3));
    items.push_back(std::make_unique<GroundItem>(4, 4));
    auto r = std::make_unique<PartItem>(ItemKind::Resistor);
    r->label = "R7";
    items.push_back(std::move(r));
    // Ownership passes from the list to the model, each item going to the list of its kind, and
    // the label of a part is entered in the label set. The emptied list keeps nothing that could
    // be committed twice.
    commitItems(m, items);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(m.wires.size(), 1u);
    EXPECT_EQ(m.grounds.size(), 1u);
    ASSERT_EQ(m.parts.size(), 1u);
    EXPECT_EQ(m.labels.count("R7"), 1u);
}

TEST(SchematicEdits, DeletingADriverRemovesOnlyItsOwnCurves)
{
    Simulation sim;
    SchematicModel m;
    PartItem* t = addPart(m, ItemKind::Driver, "T", 5, 5);
    addPart(m, ItemKind::Driver, "T2", 5, 9);
    // Asking a store for a curve creates it when it is missing. The names are chosen close
    // together: T2 begins with T, and @H0 has no driver name at all, so only a match of everything
    // before the @ removes the right curves.
    for (const char* key : {"T@Meas@H0", "T2@Meas@H0", "@H0"})
        sim.measurementStore.curve(key);
    sim.resultStore.curve("T@NetGain");
    sim.resultStore.curve("T2@NetGain");
    sim.impedanceStore.curve("T@Imp");
    sim.impedanceStore.curve("T2@Imp");
    // The draw list holds plain pointers, so the deletion must take the driver out of it as well.
    m.drawList.push_back(t);

    std::string orphaned;
    // Deleting changes only the model and reports the name whose curves have lost their owner. The
    // pointer t must not be used after this call, which is why the name is handed out as a copy.
    ASSERT_TRUE(deleteItem(m, t, &orphaned));
    EXPECT_EQ(orphaned, "T");
    removeDriverCurves(sim, orphaned);
    EXPECT_TRUE(m.drawList.empty());
    EXPECT_EQ(m.parts.size(), 1u);
    EXPECT_EQ(m.labels.count("T"), 0u);
    EXPECT_FALSE(sim.measurementStore.contains("T@Meas@H0"));
    EXPECT_FALSE(sim.resultStore.contains("T@NetGain"));
    EXPECT_FALSE(sim.impedanceStore.contains("T@Imp"));
    for (const char* key : {"T2@Meas@H0", "@H0"})
        EXPECT_TRUE(sim.measurementStore.contains(key)) << key;
    EXPECT_TRUE(sim.resultStore.contains("T2@NetGain"));
    EXPECT_TRUE(sim.impedanceStore.contains("T2@Imp"));
}

// Labels need not be unique. Curves are found by driver name, so they may go only with the last
// driver of that name, and the label stays registered as long.
TEST(SchematicEdits, SharedNamesStayWhileAPartHasThem)
{
    Simulation sim;
    SchematicModel m;
    PartItem* first = addPart(m, ItemKind::Driver, "W", 5, 5);
    addPart(m, ItemKind::Driver, "W", 5, 9);
    sim.measurementStore.curve("W@Meas@H0");
    std::string orphaned;
    ASSERT_TRUE(deleteItem(m, first, &orphaned));
    EXPECT_TRUE(orphaned.empty()); // the other "W" keeps the curves
    if (!orphaned.empty())
        removeDriverCurves(sim, orphaned);
    EXPECT_TRUE(sim.measurementStore.contains("W@Meas@H0"));
    EXPECT_EQ(m.labels.count("W"), 1u);

    OwnedItems pending;
    auto r = std::make_unique<PartItem>(ItemKind::Resistor);
    r->label = "R1";
    // Items not yet committed already reserve their label. Discarding them must release it,
    // otherwise R1 would be skipped by the automatic labels.
    m.labels.insert("R1");
    pending.push_back(std::move(r));
    discardItems(m, pending);
    EXPECT_EQ(m.labels.count("R1"), 0u);

    // An item the model does not own is refused and left untouched; deleting this one, which lives
    // on the stack, would be an error.
    GroundItem stranger(1, 1);
    EXPECT_FALSE(deleteItem(m, &stranger));
}

TEST(WindowTitle, ProductAndPath)
{
    const QString product = QString::fromLatin1(productString());
    EXPECT_TRUE(product.startsWith("Quillborne v2.")) << product.toStdString();
    EXPECT_FALSE(product.endsWith("a")) << "the program's version, not the old product string";
    EXPECT_EQ(mainWindowTitle(QString()), product + " [untitled]");
    EXPECT_EQ(mainWindowTitle("projects/two-way.xvr"), product + " [projects/two-way.xvr]");

    // Room for the path: the limit less the product, " [" and "]".
    const int room = MaxTitleLength - product.size() - 3;
    // The ending has 8 characters, so this path is exactly as long as the room and must appear
    // uncut.
    const QString fits = QString(room - 8, 'a') + "/end.xvr";
    EXPECT_EQ(mainWindowTitle(fits).size(), MaxTitleLength);
    EXPECT_TRUE(mainWindowTitle(fits).contains(fits));

    for (int length : {room + 1, 500}) {
        // The fixed parts take 6 + 8 = 14 characters, which makes the path exactly the given
        // length. One character too many already forces the cut: beginning and file name stay,
        // dots replace the middle, and the title uses the full limit.
        const QString path = "/home/" + QString(length - 14, 'd') + "/end.xvr";
        const QString title = mainWindowTitle(path);
        EXPECT_EQ(title.size(), MaxTitleLength) << length;
        EXPECT_TRUE(title.startsWith(product + " [/home/ddd")) << length;
        EXPECT_TRUE(title.endsWith("ddd/end.xvr]")) << length;
        EXPECT_TRUE(title.contains("...")) << length;
    }
}

TEST(MainWindowSettings, RecentProjectsNewestFirstAtMostEight)
{
    QStringList recent;
    // Ten projects are opened and eight kept, so numbers 0 and 1, the oldest, drop out at the end.
    for (int i = 0; i < 10; ++i)
        recent = withRecentProject(recent, QStringLiteral("/p/%1.xvr").arg(i));
    ASSERT_EQ(recent.size(), settings::MaxRecentProjects);
    EXPECT_EQ(recent.first(), "/p/9.xvr");
    EXPECT_EQ(recent.last(), "/p/2.xvr");
    // Opened again: moved to the front, not listed twice; a relative name is made absolute.
    recent = withRecentProject(recent, "/p/5.xvr");
    EXPECT_EQ(recent.mid(0, 3), (QStringList{"/p/5.xvr", "/p/9.xvr", "/p/8.xvr"}));
    EXPECT_EQ(recent.count("/p/5.xvr"), 1);
    EXPECT_EQ(withRecentProject({}, "x.xvr"), QStringList{QDir::current().absoluteFilePath("x.xvr")});

    // The directory is declared before the settings object and so is destroyed after it, which
    // lets the settings be written out while their directory still exists.
    QTemporaryDir dir;
    QSettings store(dir.filePath("s.ini"), QSettings::IniFormat);
    settings::writeRecentProjects(store, recent);
    EXPECT_EQ(settings::readRecentProjects(store), recent);
}

TEST(MainWindowSettings, DefaultsAndRoundTrip)
{
    QTemporaryDir dir;
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    // Nothing has been stored yet, so these are the defaults. The empty state tells the caller
    // that there is no saved layout to restore.
    const MainWindowGeometry first = settings::readMainWindowGeometry(store);
    EXPECT_EQ(first.size, QSize(650, 450));
    EXPECT_EQ(first.pos, QPoint(200, 200));
    EXPECT_TRUE(first.state.isEmpty());

    settings::writeMainWindowGeometry(store, MainWindowGeometry{QSize(900, 700), QPoint(10, 20), "layout"});
    settings::writeResponseWindowsShown(store, true, false);
    const MainWindowGeometry again = settings::readMainWindowGeometry(store);
    EXPECT_EQ(again.size, QSize(900, 700));
    EXPECT_EQ(again.pos, QPoint(10, 20));
    EXPECT_EQ(again.state, QByteArray("layout"));
    // The keys are also read directly: if one were renamed, reader and writer would still agree
    // with each other, but settings stored earlier would no longer be found. The two window flags
    // are kept as 1 and 0.
    EXPECT_EQ(store.value("MainWindow/size").toSize(), QSize(900, 700));
    EXPECT_EQ(store.value("showFRH").toInt(), 1);
    EXPECT_EQ(store.value("showFRV").toInt(), 0);
}
