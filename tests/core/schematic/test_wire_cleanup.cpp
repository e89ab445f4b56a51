// The wire clean-up against a plain statement of its rules (split every wire where a point lies
// inside it, then join pairs at points of two connections, pass after pass), on random
// schematics: the wire list must come out the same, wire for wire and in the same order, since
// stored projects show that order.
#include "SchematicModel.h"
#include "WireCleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace qb;

namespace {

struct End {
    int row, col;
};

End endOf(const WireItem& w, int pin)
{
    End e{};
    w.pinAt(pin, e.row, e.col);
    return e;
}

// The rules as the first version of the clean-up stated them, scanning every list.
void referenceCleanUp(SchematicModel& m)
{
    const PointMap map = buildPointMap(m);
    std::vector<WireItem*> original;
    for (auto& w : m.wires)
        original.push_back(w.get());
    const auto prepend = [&m](int r0, int c0, int r1, int c1) {
        m.wires.insert(m.wires.begin(), std::make_unique<WireItem>(r0, c0, r1, c1));
    };
    for (WireItem* w : original) {
        End a = endOf(*w, 0), b = endOf(*w, 1);
        std::vector<int> inside;
        if (a.row == b.row) {
            if (a.col > b.col)
                std::swap(a, b);
            for (const auto& entry : map)
                if (keyRow(entry.first) == a.row && keyCol(entry.first) > a.col && keyCol(entry.first) < b.col)
                    inside.push_back(keyCol(entry.first));
        } else if (a.col == b.col) {
            if (a.row > b.row)
                std::swap(a, b);
            for (const auto& entry : map)
                if (keyCol(entry.first) == a.col && keyRow(entry.first) > a.row && keyRow(entry.first) < b.row)
                    inside.push_back(keyRow(entry.first));
        }
        if (inside.empty())
            continue;
        std::sort(inside.begin(), inside.end());
        int start = a.row == b.row ? a.col : a.row;
        for (int p : inside) {
            if (a.row == b.row)
                prepend(a.row, start, a.row, p);
            else
                prepend(start, a.col, p, a.col);
            start = p;
        }
        if (a.row == b.row)
            prepend(a.row, start, a.row, b.col);
        else
            prepend(start, a.col, b.row, a.col);
        m.wires.erase(std::find_if(m.wires.begin(), m.wires.end(), [w](const auto& p) { return p.get() == w; }));
    }
    const PointMap before = buildPointMap(m);
    for (bool merged = true; merged;) {
        merged = false;
        for (const auto& [key, info] : before) {
            if (info.connections != 2)
                continue;
            const int r = keyRow(key), c = keyCol(key);
            std::vector<std::size_t> found;
            std::vector<End> far;
            for (std::size_t i = 0; i < m.wires.size(); ++i) {
                const End a = endOf(*m.wires[i], 0), b = endOf(*m.wires[i], 1);
                const bool onA = a.row == r && a.col == c, onB = b.row == r && b.col == c;
                if (onA || onB) {
                    found.push_back(i);
                    far.push_back(onA ? b : a);
                }
            }
            if (found.size() != 2 || (far[0].row != far[1].row && far[0].col != far[1].col))
                continue;
            m.wires.erase(m.wires.begin() + static_cast<std::ptrdiff_t>(found[1]));
            m.wires.erase(m.wires.begin() + static_cast<std::ptrdiff_t>(found[0]));
            prepend(far[0].row, far[0].col, far[1].row, far[1].col);
            merged = true;
        }
    }
}

std::vector<std::string> wireLines(const SchematicModel& m)
{
    std::vector<std::string> out;
    for (const auto& w : m.wires)
        out.push_back(w->toLine());
    return out;
}

// A schematic of random wires (mostly along rows and columns, some diagonal, some of no length)
// and a few parts and grounds, on a small grid so that they meet often.
void randomSchematic(SchematicModel& m, std::mt19937& rng, int wires)
{
    std::uniform_int_distribution<int> at(0, 7), len(0, 4), kind(0, 9);
    for (int k = 0; k < wires; ++k) {
        const int r = at(rng), c = at(rng), d = len(rng);
        switch (kind(rng)) {
        case 0: m.addWire(std::make_unique<WireItem>(r, c, r + d, c + d)); break; // diagonal
        case 1: m.addWire(std::make_unique<WireItem>(r, c, r, c)); break; // no length
        default:
            if (kind(rng) % 2)
                m.addWire(std::make_unique<WireItem>(r, c, r, c + d));
            else
                m.addWire(std::make_unique<WireItem>(r, c, r + d, c));
        }
    }
    for (int k = 0; k < 3; ++k) {
        auto part = std::make_unique<PartItem>(ItemKind::Resistor);
        part->label = QStringLiteral("R%1").arg(k);
        part->row = at(rng);
        part->col = at(rng);
        m.addPart(std::move(part));
        m.addGround(std::make_unique<GroundItem>(at(rng), at(rng)));
    }
}

} // namespace

TEST(WireCleanup, EqualsTheRulesWireForWire)
{
    std::mt19937 rng(2027);
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        SchematicModel fast, reference;
        std::mt19937 again = rng;
        const int wires = 1 + trial % 30;
        randomSchematic(fast, rng, wires);
        randomSchematic(reference, again, wires);
        cleanUpWires(fast);
        referenceCleanUp(reference);
        ASSERT_EQ(wireLines(fast), wireLines(reference));
    }
}

// A chain of 100,000 wires end to end on one row becomes one wire, and one of them crossed by
// another wire at every point is split at every point: both in a moment (the rules, scanning
// the list at every point, took a minute).
TEST(WireCleanup, LongChainsJoinAndSplit)
{
    constexpr int N = 100000;
    SchematicModel chain;
    for (int k = 0; k < N; ++k)
        chain.addWire(std::make_unique<WireItem>(0, k, 0, k + 1));
    cleanUpWires(chain);
    ASSERT_EQ(wireLines(chain), std::vector<std::string>{WireItem(0, 0, 0, N).toLine()});

    SchematicModel crossed;
    crossed.addWire(std::make_unique<WireItem>(5, 0, 5, 2000));
    for (int k = 1; k < 2000; ++k)
        crossed.addWire(std::make_unique<WireItem>(5, k, 6, k));
    cleanUpWires(crossed);
    EXPECT_EQ(crossed.wires.size(), 2000u + 1999u);
    EXPECT_EQ(crossed.junctions.size(), 1999u) << "two pieces and the crossing wire at each point";
}
