/*
 * Checks how a drawn schematic becomes a netlist. The tests place parts and wires on a grid and
 * call normalizeWires(), which splits and merges wires, adds junction markers and gives each
 * connected point a node number. buildElements() then turns the parts into elements and must come
 * after it, as the elements take over those node numbers. Most results are read through wireSet()
 * and nodeAt().
 */
#include "engine/Netlist.h"
#include "schematic/SchematicModel.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

using namespace qb;

namespace {

// Lying flat, the pins are one column to the left and right of the center: (5,6) has them at (5,5)
// and (5,7). Upright they are one row below and above. The model owns the part; the returned
// pointer is only for looking at it.
CanvasPart* addResistor(SchematicModel& m, int r, int c, bool vertical = false)
{
    auto p = std::make_unique<CanvasPart>(KindResistor);
    p->row = r;
    p->col = c;
    if (vertical)
        p->rotate(-1, -1);
    return m.addPart(std::move(p));
}

CanvasPart* addSource(SchematicModel& m, int r, int c)
{
    auto p = std::make_unique<CanvasPart>(KindSource);
    p->row = r;
    p->col = c;
    return m.addPart(std::move(p));
}

void addWire(SchematicModel& m, int r0, int c0, int r1, int c1)
{
    m.addWire(std::make_unique<CanvasWire>(r0, c0, r1, c1));
}

// Writes each wire with its smaller end first, by row and then column, so the direction it was
// drawn in does not matter: a wire from (5,6) to (5,2) reads 5,2-5,6.
std::set<std::string> wireSet(const SchematicModel& m)
{
    std::set<std::string> s;
    for (const auto& w : m.wires) {
        int r0, c0, r1, c1;
        w->pinAt(0, r0, c0);
        w->pinAt(1, r1, c1);
        if (std::make_pair(r1, c1) < std::make_pair(r0, c0)) {
            std::swap(r0, r1);
            std::swap(c0, c1);
        }
        s.insert(std::to_string(r0) + "," + std::to_string(c0) + "-" + std::to_string(r1) + "," + std::to_string(c1));
    }
    return s;
}

// Valid only after normalizeWires() has filled the map; at() throws for a point where nothing
// connects.
int nodeAt(const SchematicModel& m, int r, int c) { return m.pointMap.at(pointKey(r, c)).node; }

} // namespace

TEST(Netlist, SplitsAWireWhereAPinTouchesIt)
{
    SchematicModel m;
    addWire(m, 5, 2, 5, 10);
    addResistor(m, 4, 6, true); // pins at (5,6) and (3,6)
    // normalizeWires() prints the pieces of each cut, and the test compares that text exactly,
    // including the blank before the line end.
    testing::internal::CaptureStdout();
    normalizeWires(m);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "HC:[5,2-6] HC:[5,6-10] \n");
    EXPECT_EQ(wireSet(m), (std::set<std::string>{"5,2-5,6", "5,6-5,10"}));

    SchematicModel v;
    addWire(v, 2, 4, 9, 4);
    addResistor(v, 5, 5); // pins at (5,4) and (5,6)
    testing::internal::CaptureStdout();
    normalizeWires(v);
    // For a vertical wire the range is in the rows and the column follows.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "VC:[2-5,4] VC:[5-9,4] \n");
}

// Each case gives wires as row and column of both ends, with the set that must remain. The run in
// three pieces needs more than one merge to become a single wire.
TEST(Netlist, MergesStraightRunsButNotCornersOrPins)
{
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> wires;
        std::set<std::string> expected;
    } cases[] = {
        {"straight run", {{5, 2, 5, 6}, {5, 6, 5, 10}}, {"5,2-5,10"}},
        {"vertical run in three pieces", {{1, 3, 4, 3}, {4, 3, 6, 3}, {6, 3, 9, 3}}, {"1,3-9,3"}},
        {"L corner", {{5, 2, 5, 6}, {5, 6, 9, 6}}, {"5,2-5,6", "5,6-9,6"}},
        {"diagonal stays", {{5, 2, 7, 4}, {7, 4, 9, 6}}, {"5,2-7,4", "7,4-9,6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchematicModel m;
        for (const auto& w : c.wires)
            addWire(m, w[0], w[1], w[2], w[3]);
        normalizeWires(m);
        EXPECT_EQ(wireSet(m), c.expected);
    }

    // A point where a wire meets a pin is never merged.
    SchematicModel p;
    addWire(p, 5, 2, 5, 5);
    addResistor(p, 5, 6); // pin 0 at (5,5)
    normalizeWires(p);
    EXPECT_EQ(wireSet(p), (std::set<std::string>{"5,2-5,5"}));
}

TEST(Netlist, JunctionMarkersWhereMoreThanTwoMeet)
{
    SchematicModel m;
    addWire(m, 5, 2, 5, 6);
    addWire(m, 5, 6, 5, 10);
    // The third wire at (5,6) also keeps the two horizontal ones from being merged into one.
    addWire(m, 5, 6, 9, 6);
    addWire(m, 1, 1, 1, 4); // two ends, nothing else: no marker
    const int items = normalizeWires(m);
    ASSERT_EQ(m.junctions.size(), 1u);
    EXPECT_EQ(m.junctions[0]->row, 5);
    EXPECT_EQ(m.junctions[0]->col, 6);
    // Four wires and one marker.
    EXPECT_EQ(items, 5);
    // The marker comes last in the draw list, after the wires it sits on.
    EXPECT_EQ(m.drawList.back(), m.junctions[0].get());
}

TEST(Netlist, NodeNumbering)
{
    // Ground and the source's lower pin are node 0 without a wire; the driven pin is node 1.
    SchematicModel m;
    addSource(m, 4, 2); // pins (5,2) return, (3,2) driven
    m.addGround(std::make_unique<CanvasGround>(9, 9)); // connects at (8,9)
    addResistor(m, 3, 4); // (3,3)-(3,5)
    addWire(m, 3, 2, 3, 3);
    // Each pin gets a net of its own, so the two node numbers must differ and lie above the
    // reserved 0 and 1.
    CanvasPart* loose = addResistor(m, 12, 12); // touches nothing: nets of its own
    normalizeWires(m);
    EXPECT_EQ(nodeAt(m, 5, 2), 0);
    EXPECT_EQ(nodeAt(m, 8, 9), 0);
    EXPECT_EQ(nodeAt(m, 3, 2), 1);
    EXPECT_EQ(nodeAt(m, 3, 3), 1);
    const int a = nodeAt(m, 12, 11);
    const int b = nodeAt(m, 12, 13);
    EXPECT_GT(a, 1);
    EXPECT_GT(b, 1);
    EXPECT_NE(a, b);
    buildElements(m);
    // The source and the ground give no elements; the two resistors appear in the order they were
    // added.
    ASSERT_EQ(m.elements.size(), 2u);
    EXPECT_EQ(loose->element, m.elements[1].get());
    EXPECT_EQ(m.elements[1]->nodeA, a);
    EXPECT_EQ(m.elements[1]->type, ElemResistor);

    // Without a source the lowest remaining label becomes node 1; without a ground as well,
    // the two nets with the lowest labels become 0 and 1.
    SchematicModel noSource;
    noSource.addGround(std::make_unique<CanvasGround>(6, 2));
    addResistor(noSource, 5, 3, false); // (5,2)-(5,4): pin 0 on the ground point
    normalizeWires(noSource);
    EXPECT_EQ(nodeAt(noSource, 5, 2), 0);
    EXPECT_EQ(nodeAt(noSource, 5, 4), 1);

    SchematicModel bare;
    addResistor(bare, 5, 3);
    normalizeWires(bare);
    EXPECT_EQ(nodeAt(bare, 5, 2), 0);
    EXPECT_EQ(nodeAt(bare, 5, 4), 1);

    // A diagonal wire joins the labels of its ends.
    SchematicModel diag;
    addSource(diag, 4, 2);
    // Runs from the driven pin of the source to the left pin of the resistor, which must therefore
    // be node 1.
    addWire(diag, 3, 2, 7, 6);
    addResistor(diag, 7, 7);
    normalizeWires(diag);
    EXPECT_EQ(nodeAt(diag, 7, 6), 1);
}

TEST(Netlist, ManySeparateNetsKeepDistinctNodes)
{
    // More nets than the old placeholder label 1000 allowed.
    SchematicModel m;
    // Every resistor has a row of its own with an empty row between, so no pins touch and 700
    // parts give 1400 nets.
    for (int i = 0; i < 700; ++i)
        addResistor(m, 2 * i, 2 * (i % 3) + 1000);
    normalizeWires(m);
    buildElements(m);
    std::set<int> nodes;
    for (const auto& e : m.elements) {
        nodes.insert(e->nodeA);
        nodes.insert(e->nodeB);
    }
    EXPECT_EQ(nodes.size(), 1400u);
    // The set is sorted, so this is the highest number: 1400 different nodes counted from 0 end at
    // 1399, without gaps.
    EXPECT_EQ(*nodes.rbegin(), 1399);
}

TEST(Netlist, DeleteElementsClearsTheLinks)
{
    SchematicModel m;
    CanvasPart* r = addResistor(m, 3, 3);
    normalizeWires(m);
    buildElements(m);
    // Makes sure there was a link to clear; otherwise the checks below would pass without proving
    // anything.
    ASSERT_NE(r->element, nullptr);
    deleteElements(m);
    EXPECT_EQ(r->element, nullptr);
    EXPECT_TRUE(m.elements.empty());
}

TEST(Netlist, PointKeysOrderRowMajorForAnyCoordinates)
{
    // Damaged files can place items at negative positions.
    const int values[] = {-1048576, -7, -1, 0, 1, 29, 1048576};
    for (int r : values) {
        for (int c : values) {
            const PointKey k = pointKey(r, c);
            EXPECT_EQ(keyRow(k), r);
            EXPECT_EQ(keyCol(k), c);
            // Within a row the keys grow with the column, across zero as well.
            EXPECT_LT(k, pointKey(r, c + 1));
            // The last column of a row still sorts before the first column of the next.
            EXPECT_LT(pointKey(r, 1048576), pointKey(r + 1, -1048576));
        }
    }
    SchematicModel m;
    addResistor(m, -3, -5);
    // Starts on the right pin of the resistor, at column -4, and crosses column 0.
    addWire(m, -3, -4, -3, 2);
    normalizeWires(m);
    EXPECT_EQ(nodeAt(m, -3, -4), nodeAt(m, -3, 2));
}
