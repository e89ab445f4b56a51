/*
 * Brings the wires into a regular form and rebuilds what depends on them. Splitting comes first,
 * because a point touched in the middle of a wire gets its full connection count only once wire
 * ends lie there. Merging then works from one map of those counts, and a fresh map of the final
 * wires decides the junction markers. The draw list holds bare pointers, so it is emptied before
 * any wire is destroyed and refilled from the finished lists.
 */
#include "WireCleanup.h"

#include "Connectivity.h"
#include "SchematicModel.h"

#include <algorithm>

namespace qb {

namespace {

struct End {
    int row;
    int col;
};

End wireEnd(const WireItem& w, int pin)
{
    End e{};
    w.pinAt(pin, e.row, e.col);
    return e;
}

// Map points strictly between lo and hi on one row or one column, in ascending order.
std::vector<int> pointsBetweenOnRow(const PointMap& map, int row, int lo, int hi)
{
    std::vector<int> cols;
    if (hi - lo < 2)
        return cols;
    // Keys sort by row and then by column, so the points of one row form an unbroken range.
    for (auto it = map.upper_bound(pointKey(row, lo)); it != map.end() && it->first < pointKey(row, hi); ++it)
        cols.push_back(keyCol(it->first));
    return cols;
}

std::vector<int> pointsBetweenOnCol(const PointMap& map, int col, int lo, int hi)
{
    std::vector<int> rows;
    if (hi - lo < 2)
        return rows;
    // This range also takes in points of other columns on the rows from lo to hi, hence the column
    // test.
    for (auto it = map.upper_bound(pointKey(lo, col)); it != map.end() && it->first < pointKey(hi, col); ++it)
        if (keyCol(it->first) == col)
            rows.push_back(keyRow(it->first));
    return rows;
}

void prependWire(SchematicModel& m, int r0, int c0, int r1, int c1)
{
    m.wires.insert(m.wires.begin(), std::make_unique<WireItem>(r0, c0, r1, c1));
}

// Splits wire w where map points lie strictly inside it. Returns true when it was split (the
// caller then destroys it).
bool splitWire(SchematicModel& m, const PointMap& map, const WireItem& w)
{
    End a = wireEnd(w, 0);
    End b = wireEnd(w, 1);
    if (a.row == b.row) {
        if (a.col > b.col)
            std::swap(a, b);
        const std::vector<int> cols = pointsBetweenOnRow(map, a.row, a.col, b.col);
        if (cols.empty())
            return false;
        // A wire on row 4 from column 2 to 9 with points at 5 and 7 becomes 2-5, 5-7 and 7-9. As
        // each piece is prepended, 7-9 ends up first in the list.
        int start = a.col;
        for (int c : cols) {
            prependWire(m, a.row, start, a.row, c);
            start = c;
        }
        prependWire(m, a.row, start, a.row, b.col);
        return true;
    }
    if (a.col == b.col) {
        if (a.row > b.row)
            std::swap(a, b);
        const std::vector<int> rows = pointsBetweenOnCol(map, a.col, a.row, b.row);
        if (rows.empty())
            return false;
        int start = a.row;
        for (int r : rows) {
            prependWire(m, start, a.col, r, a.col);
            start = r;
        }
        prependWire(m, start, a.col, b.row, a.col);
        return true;
    }
    return false; // diagonal wires are never split
}

void splitWires(SchematicModel& m)
{
    // One map serves all the splits, since the pieces end only at points that are already in it.
    const PointMap map = buildPointMap(m);
    // The loop below inserts and erases wires, so it walks a copy of the pointers. New pieces need
    // no visit: they have no points left inside.
    std::vector<WireItem*> original;
    original.reserve(m.wires.size());
    for (auto& w : m.wires)
        original.push_back(w.get());
    for (WireItem* w : original) {
        if (!splitWire(m, map, *w))
            continue;
        // Prepending has shifted the positions, so the wire is looked up by its address.
        auto it = std::find_if(m.wires.begin(), m.wires.end(), [w](const auto& p) { return p.get() == w; });
        m.wires.erase(it);
    }
}

// Joins two wires that meet at a point with exactly two connections when their far ends share
// a row or a column. The connection counts are those from before the first pass.
bool mergePass(SchematicModel& m, const PointMap& map)
{
    bool merged = false;
    for (const auto& [key, info] : map) {
        if (info.connections != 2)
            continue;
        const int r = keyRow(key);
        const int c = keyCol(key);
        std::size_t found[2];
        End far[2];
        int n = 0;
        for (std::size_t i = 0; i < m.wires.size() && n <= 2; ++i) {
            const End a = wireEnd(*m.wires[i], 0);
            const End b = wireEnd(*m.wires[i], 1);
            const bool onA = a.row == r && a.col == c;
            const bool onB = b.row == r && b.col == c;
            if (!onA && !onB)
                continue;
            if (n < 2) {
                found[n] = i;
                far[n] = onA ? b : a;
            }
            ++n;
        }
        // A count of 2 may also come from a wire and a part pin, which gives n = 1 and no merge.
        // Far ends (2, 1) and (2, 9) share a row and are joined; (2, 1) and (5, 9) are not.
        if (n != 2 || (far[0].row != far[1].row && far[0].col != far[1].col))
            continue;
        const End f0 = far[0];
        const End f1 = far[1];
        // The higher index goes first, so that the lower one still points at the right wire.
        m.wires.erase(m.wires.begin() + static_cast<std::ptrdiff_t>(std::max(found[0], found[1])));
        m.wires.erase(m.wires.begin() + static_cast<std::ptrdiff_t>(std::min(found[0], found[1])));
        prependWire(m, f0.row, f0.col, f1.row, f1.col);
        merged = true;
    }
    return merged;
}

} // namespace

int cleanUpWires(SchematicModel& m)
{
    m.drawList.clear();
    splitWires(m);

    const PointMap beforeMerge = buildPointMap(m);
    // A merge changes the far end seen from a neighbouring point, which can make an earlier point
    // mergeable, hence the repetition. Each merge leaves one wire fewer, so it ends.
    while (mergePass(m, beforeMerge)) {
    }

    for (const auto& p : m.parts)
        m.drawList.push_back(p.get());
    for (const auto& w : m.wires)
        m.drawList.push_back(w.get());
    for (const auto& g : m.grounds)
        m.drawList.push_back(g.get());

    m.junctions.clear();
    // The map from before the merge still lists points where wires have since been joined, so a
    // new one is built.
    for (const auto& [key, info] : buildPointMap(m)) {
        if (info.connections <= 2)
            continue;
        m.junctions.push_back(std::make_unique<JunctionItem>(keyRow(key), keyCol(key)));
        m.drawList.push_back(m.junctions.back().get());
    }
    return static_cast<int>(m.drawList.size());
}

} // namespace qb
