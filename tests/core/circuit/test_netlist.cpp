#include "Netlist.h"
#include "SchematicModel.h"
#include "WireCleanup.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

using namespace qb;

namespace {

PartItem* addResistor(SchematicModel& m, int r, int c, bool vertical = false)
{
    auto p = std::make_unique<PartItem>(ItemKind::Resistor);
    p->row = r;
    p->col = c;
    if (vertical)
        p->rotate(-1, -1);
    return m.addPart(std::move(p));
}

PartItem* addSource(SchematicModel& m, int r, int c)
{
    auto p = std::make_unique<PartItem>(ItemKind::Source);
    p->row = r;
    p->col = c;
    return m.addPart(std::move(p));
}

void addWire(SchematicModel& m, int r0, int c0, int r1, int c1)
{
    m.addWire(std::make_unique<WireItem>(r0, c0, r1, c1));
}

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

// The wires in list order, each as stored ("row col dRow dCol").
std::vector<std::string> wireList(const SchematicModel& m)
{
    std::vector<std::string> list;
    for (const auto& w : m.wires)
        list.push_back(w->toLine());
    return list;
}

// Node of a point in the netlist of m, whose wires are cleaned up first.
int nodeAt(SchematicModel& m, int r, int c)
{
    cleanUpWires(m);
    return extractNetlist(m).pointMap.at(pointKey(r, c)).node;
}

} // namespace

TEST(WireCleanup, SplitsAWireWhereAPinTouchesIt)
{
    // The pieces go to the front of the list as they are made: saved files keep this order.
    SchematicModel m;
    addWire(m, 1, 1, 1, 3);
    addWire(m, 5, 2, 5, 10);
    addResistor(m, 4, 6, true); // pins at (5,6) and (3,6)
    cleanUpWires(m);
    EXPECT_EQ(wireList(m), (std::vector<std::string>{"5 6 0 4", "5 2 0 4", "1 1 0 2"}));

    SchematicModel v;
    addWire(v, 2, 4, 9, 4);
    addResistor(v, 5, 5); // pins at (5,4) and (5,6)
    cleanUpWires(v);
    EXPECT_EQ(wireList(v), (std::vector<std::string>{"5 4 4 0", "2 4 3 0"}));
}

TEST(WireCleanup, MergesStraightRunsButNotCornersOrPins)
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
        cleanUpWires(m);
        EXPECT_EQ(wireSet(m), c.expected);
    }

    // A point where a wire meets a pin is never merged.
    SchematicModel p;
    addWire(p, 5, 2, 5, 5);
    addResistor(p, 5, 6); // pin 0 at (5,5)
    cleanUpWires(p);
    EXPECT_EQ(wireSet(p), (std::set<std::string>{"5,2-5,5"}));
}

TEST(WireCleanup, JunctionMarkersWhereMoreThanTwoMeet)
{
    SchematicModel m;
    addWire(m, 5, 2, 5, 6);
    addWire(m, 5, 6, 5, 10);
    addWire(m, 5, 6, 9, 6);
    addWire(m, 1, 1, 1, 4); // two ends, nothing else: no marker
    const int items = cleanUpWires(m);
    ASSERT_EQ(m.junctions.size(), 1u);
    EXPECT_EQ(m.junctions[0]->row, 5);
    EXPECT_EQ(m.junctions[0]->col, 6);
    EXPECT_EQ(items, 5);
    EXPECT_EQ(m.drawList.back(), m.junctions[0].get());
    EXPECT_EQ(extractNetlist(m).junctions, std::vector<PointKey>{pointKey(5, 6)});
}

TEST(Netlist, NodeNumbering)
{
    // Ground and the source's lower pin are node 0 without a wire; the driven pin is node 1.
    SchematicModel m;
    addSource(m, 4, 2); // pins (5,2) return, (3,2) driven
    m.addGround(std::make_unique<GroundItem>(9, 9)); // connects at (8,9)
    addResistor(m, 3, 4); // (3,3)-(3,5)
    addWire(m, 3, 2, 3, 3);
    PartItem* loose = addResistor(m, 12, 12); // touches nothing: nets of its own
    EXPECT_EQ(nodeAt(m, 5, 2), 0);
    EXPECT_EQ(nodeAt(m, 8, 9), 0);
    EXPECT_EQ(nodeAt(m, 3, 2), 1);
    EXPECT_EQ(nodeAt(m, 3, 3), 1);
    const int a = nodeAt(m, 12, 11);
    const int b = nodeAt(m, 12, 13);
    EXPECT_GT(a, 1);
    EXPECT_GT(b, 1);
    EXPECT_NE(a, b);
    const Netlist n = extractNetlist(m);
    ASSERT_EQ(n.elements.size(), 2u);
    EXPECT_EQ(n.elementOf(*loose), n.elements[1].get());
    EXPECT_EQ(n.elementOf(*m.parts[0]), nullptr); // the source makes no element
    EXPECT_EQ(n.elements[1]->nodeA, a);
    EXPECT_EQ(n.elements[1]->type, ElementType::Resistor);

    // Without a source the lowest remaining label becomes node 1; without a ground as well,
    // the two nets with the lowest labels become 0 and 1.
    SchematicModel noSource;
    noSource.addGround(std::make_unique<GroundItem>(6, 2));
    addResistor(noSource, 5, 3, false); // (5,2)-(5,4): pin 0 on the ground point
    EXPECT_EQ(nodeAt(noSource, 5, 2), 0);
    EXPECT_EQ(nodeAt(noSource, 5, 4), 1);

    SchematicModel bare;
    addResistor(bare, 5, 3);
    EXPECT_EQ(nodeAt(bare, 5, 2), 0);
    EXPECT_EQ(nodeAt(bare, 5, 4), 1);

    // A diagonal wire joins the labels of its ends.
    SchematicModel diag;
    addSource(diag, 4, 2);
    addWire(diag, 3, 2, 7, 6);
    addResistor(diag, 7, 7);
    EXPECT_EQ(nodeAt(diag, 7, 6), 1);
}

TEST(Netlist, ManySeparateNetsKeepDistinctNodes)
{
    // More nets than the old placeholder label 1000 allowed.
    SchematicModel m;
    for (int i = 0; i < 700; ++i)
        addResistor(m, 2 * i, 2 * (i % 3) + 1000);
    cleanUpWires(m);
    std::set<int> nodes;
    for (const auto& e : extractNetlist(m).elements) {
        nodes.insert(e->nodeA);
        nodes.insert(e->nodeB);
    }
    EXPECT_EQ(nodes.size(), 1400u);
    EXPECT_EQ(*nodes.rbegin(), 1399);
}

TEST(Netlist, ExtractionLeavesTheSchematicAsItIs)
{
    // Not cleaned up: a T whose stem meets the bar between its ends stays as drawn.
    SchematicModel m;
    addSource(m, 4, 2);
    addWire(m, 3, 2, 3, 10);
    addWire(m, 3, 6, 8, 6);
    PartItem* r = addResistor(m, 8, 7);
    const std::vector<std::string> before = wireList(m);
    const Netlist n = extractNetlist(m);
    EXPECT_EQ(wireList(m), before);
    EXPECT_TRUE(m.junctions.empty());
    EXPECT_TRUE(m.drawList.empty());
    ASSERT_NE(n.elementOf(*r), nullptr);
    EXPECT_EQ(n.elementOf(*r)->nodeA, n.pointMap.at(pointKey(8, 6)).node);
}

TEST(Netlist, ValuesComeFromThePartsTexts)
{
    SchematicModel m;
    PartItem* r = addResistor(m, 3, 3);
    r->label = "R1";
    r->setPrimaryValue("6.8");
    cleanUpWires(m);
    Netlist n = extractNetlist(m);
    Element* e = n.elementOf(*r);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "R1");
    EXPECT_DOUBLE_EQ(e->R, 6.8);

    // A tweak writes the new text through the netlist's map, without a new netlist.
    r->setPrimaryValue("8.2");
    EXPECT_DOUBLE_EQ(e->R, 6.8);
    EXPECT_TRUE(updateElementValues(n, *r));
    EXPECT_DOUBLE_EQ(e->R, 8.2);
    PartItem stranger(ItemKind::Resistor);
    EXPECT_FALSE(updateElementValues(n, stranger));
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
            EXPECT_LT(k, pointKey(r, c + 1));
            EXPECT_LT(pointKey(r, 1048576), pointKey(r + 1, -1048576));
        }
    }
    SchematicModel m;
    addResistor(m, -3, -5);
    addWire(m, -3, -4, -3, 2);
    EXPECT_EQ(nodeAt(m, -3, -4), nodeAt(m, -3, 2));
}

TEST(ItemElement, ValuesPerKind)
{
    const struct {
        ItemKind kind;
        ElementType type;
    } kinds[] = {{ItemKind::Resistor, ElementType::Resistor},
                 {ItemKind::Capacitor, ElementType::Capacitor},
                 {ItemKind::Inductor, ElementType::Inductor}};
    for (const auto& k : kinds) {
        PartItem p(k.kind);
        p.label = "X1";
        p.resistance = "6.8";
        p.capacitance = "22";
        p.inductance = "0.56";
        Element e;
        EXPECT_TRUE(describeElement(p, e));
        EXPECT_EQ(e.type, k.type);
        EXPECT_EQ(e.name, "X1");
        EXPECT_DOUBLE_EQ(e.R, 6.8);
        EXPECT_DOUBLE_EQ(e.C, 22e-6);
        EXPECT_DOUBLE_EQ(e.L, 0.56e-3);
    }

    PartItem source(ItemKind::Source);
    Element untouched;
    EXPECT_FALSE(describeElement(source, untouched));
    EXPECT_EQ(untouched.type, ElementType::None);
    EXPECT_EQ(untouched.name, "--");

    DriverItem d("Tweeter 1 1 1 0 -1 0 0 2 -");
    Element e;
    EXPECT_TRUE(describeElement(d, e));
    EXPECT_EQ(e.type, ElementType::Driver);
    EXPECT_EQ(e.name, "Tweeter");
    EXPECT_EQ(e.polarity, '-');
}

// Value texts count by their leading number; anything else, or a number too large to hold,
// counts as 0.
TEST(ItemElement, NumbersFromValueTexts)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"4.7", 4.7}, {"6.8ohm", 6.8}, {"1e3", 1000.0}, {"+2.2", 2.2},  {"-1.5", -1.5}, {".5", 0.5},  {"ten", 0.0},
        {"", 0.0},    {"nan", 0.0},    {"inf", 0.0},    {"1e999", 0.0}, {"+-3", 0.0},   {"4,7", 4.0}, {"0x10", 0.0},
    };
    for (const auto& c : cases) {
        PartItem r(ItemKind::Resistor);
        r.resistance = c.text;
        Element e;
        describeElement(r, e);
        EXPECT_DOUBLE_EQ(e.R, c.value) << c.text;
    }
}

TEST(ItemElement, UpdateFollowsThePrimaryValue)
{
    Netlist n;
    PartItem l(ItemKind::Inductor);
    l.setPrimaryValue("0.56");
    EXPECT_FALSE(updateElementValues(n, l)); // no element yet: nothing to write
    Element e;
    e.R = 99.0;
    n.partElements[&l] = &e;
    l.resistance = "0.3";
    l.setPrimaryValue("1.2");
    EXPECT_TRUE(updateElementValues(n, l));
    EXPECT_EQ(l.inductance, "1.2");
    EXPECT_EQ(l.resistance, "0.3");
    EXPECT_EQ(l.valueText, "1.2mH/0.3ohm");
    EXPECT_DOUBLE_EQ(e.L, 1.2e-3);
    EXPECT_DOUBLE_EQ(e.R, 0.3);
    EXPECT_DOUBLE_EQ(e.C, 0.0);

    PartItem s(ItemKind::Source);
    n.partElements[&s] = &e;
    s.capacitance = "10";
    s.setPrimaryValue("5"); // the source has no primary value; the element still follows
    EXPECT_TRUE(updateElementValues(n, s));
    EXPECT_EQ(s.resistance, "0");
    EXPECT_EQ(s.capacitance, "10");
    EXPECT_DOUBLE_EQ(e.C, 10e-6);
    EXPECT_DOUBLE_EQ(e.R, 0.0);
}
