/*
 * Turns the drawn schematic into numbered nodes and the elements connected to them. The stages
 * share the model's point map: buildPointMap fills it with connection counts and provisional
 * labels, the split and merge steps read it to reshape the wires, and numberNodes makes its labels
 * final. buildElements copies node numbers out of that map, so normalizeWires has to run first and
 * again after the drawing changes. Wires only shape the nodes and produce no elements of their
 * own.
 */
#include "Netlist.h"

#include "schematic/SchematicModel.h"

#include <algorithm>
#include <cstdio>

namespace qb {

namespace {

// Creates the entry when the point is not in the map yet, which is how buildPointMap adds points.
PointInfo& pointAt(SchematicModel& m, int r, int c) { return m.pointMap[pointKey(r, c)]; }

struct End {
    int row;
    int col;
};

End wireEnd(const CanvasWire& w, int pin)
{
    End e{};
    w.pinAt(pin, e.row, e.col);
    return e;
}

// Map points strictly between lo and hi on one row or one column, in ascending order.
std::vector<int> pointsBetweenOnRow(const SchematicModel& m, int row, int lo, int hi)
{
    std::vector<int> cols;
    if (hi - lo < 2)
        return cols;
    // The map is ordered by row and then column, so this range holds points of the one row only.
    for (auto it = m.pointMap.upper_bound(pointKey(row, lo)); it != m.pointMap.end() && it->first < pointKey(row, hi); ++it)
        cols.push_back(keyCol(it->first));
    return cols;
}

std::vector<int> pointsBetweenOnCol(const SchematicModel& m, int col, int lo, int hi)
{
    std::vector<int> rows;
    if (hi - lo < 2)
        return rows;
    // Between two rows the map also holds points of other columns, which the test skips.
    for (auto it = m.pointMap.upper_bound(pointKey(lo, col)); it != m.pointMap.end() && it->first < pointKey(hi, col); ++it)
        if (keyCol(it->first) == col)
            rows.push_back(keyRow(it->first));
    return rows;
}

void prependWire(SchematicModel& m, int r0, int c0, int r1, int c1)
{
    m.wires.insert(m.wires.begin(), std::make_unique<CanvasWire>(r0, c0, r1, c1));
}

// Splits wire w where map points lie strictly inside it. Returns true when it was split (the
// caller then destroys it).
bool splitWire(SchematicModel& m, const CanvasWire& w)
{
    End a = wireEnd(w, 0);
    End b = wireEnd(w, 1);
    if (a.row == b.row) {
        if (a.col > b.col)
            std::swap(a, b);
        const std::vector<int> cols = pointsBetweenOnRow(m, a.row, a.col, b.col);
        if (cols.empty())
            return false;
        int start = a.col;
        for (int c : cols) {
            // Each piece is traced on standard output: row 4 from column 2 to 9, cut at 5, prints
            // HC:[4,2-5] and then HC:[4,5-9].
            std::printf("HC:[%d,%d-%d] ", a.row, start, c);
            prependWire(m, a.row, start, a.row, c);
            start = c;
        }
        std::printf("HC:[%d,%d-%d] \n", a.row, start, b.col);
        prependWire(m, a.row, start, a.row, b.col);
        return true;
    }
    if (a.col == b.col) {
        if (a.row > b.row)
            std::swap(a, b);
        const std::vector<int> rows = pointsBetweenOnCol(m, a.col, a.row, b.row);
        if (rows.empty())
            return false;
        int start = a.row;
        for (int r : rows) {
            std::printf("VC:[%d-%d,%d] ", start, r, a.col);
            prependWire(m, start, a.col, r, a.col);
            start = r;
        }
        std::printf("VC:[%d-%d,%d] \n", start, b.row, a.col);
        prependWire(m, start, a.col, b.row, a.col);
        return true;
    }
    return false; // diagonal wires are never split
}

void splitWires(SchematicModel& m)
{
    // The pieces end only at points in this map, so it need not be rebuilt between splits.
    buildPointMap(m);
    // m.wires changes during the loop below, so the wires to examine are fixed beforehand; their
    // addresses survive the shifts that prepending causes.
    std::vector<CanvasWire*> original;
    original.reserve(m.wires.size());
    for (auto& w : m.wires)
        original.push_back(w.get());
    for (CanvasWire* w : original) {
        if (!splitWire(m, *w))
            continue;
        auto it = std::find_if(m.wires.begin(), m.wires.end(), [w](const auto& p) { return p.get() == w; });
        m.wires.erase(it);
    }
}

// Joins two wires that meet at a point with exactly two connections when their far ends share
// a row or a column.
bool mergePass(SchematicModel& m)
{
    bool merged = false;
    // The map is not updated as wires are joined. The counts at the far ends stay right, and a
    // point whose wires were merged away finds n = 0 on the next pass.
    for (const auto& [key, info] : m.pointMap) {
        if (info.connections != 2)
            continue;
        const int r = keyRow(key);
        const int c = keyCol(key);
        std::size_t found[2];
        End far[2];
        int n = 0;
        // The search stops at a third wire, as n = 3 already rules out a merge.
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
        if (n != 2 || (far[0].row != far[1].row && far[0].col != far[1].col))
            continue;
        const End f0 = far[0];
        const End f1 = far[1];
        // Erasing the higher index first keeps the lower one valid.
        m.wires.erase(m.wires.begin() + static_cast<std::ptrdiff_t>(std::max(found[0], found[1])));
        m.wires.erase(m.wires.begin() + static_cast<std::ptrdiff_t>(std::min(found[0], found[1])));
        prependWire(m, f0.row, f0.col, f1.row, f1.col);
        merged = true;
    }
    return merged;
}

} // namespace

// Rebuilds the map from nothing, counting connections and giving provisional labels. Grounds and
// pin 0 of a source get 0, pin 1 of a source gets 1, and other labels start at 2. Wires come after
// these so that they can pass fixed labels on. Returns the number of points.
int buildPointMap(SchematicModel& m)
{
    m.pointMap.clear();
    for (const auto& g : m.grounds) {
        int r = 0;
        int c = 0;
        g->pinAt(0, r, c);
        PointInfo& p = pointAt(m, r, c);
        p.node = 0;
        ++p.connections;
    }
    int next = 2;
    for (const auto& part : m.parts) {
        for (int pin = 0; pin < 2; ++pin) {
            int r = 0;
            int c = 0;
            part->pinAt(pin, r, c);
            PointInfo& p = pointAt(m, r, c);
            ++p.connections;
            if (part->kind == KindSource)
                p.node = pin == 0 ? 0 : 1;
        }
    }
    for (const auto& w : m.wires) {
        const End a = wireEnd(*w, 0);
        const End b = wireEnd(*w, 1);
        PointInfo& pa = pointAt(m, a.row, a.col);
        PointInfo& pb = pointAt(m, b.row, b.col);
        if (pa.node == Unlabelled && pb.node == Unlabelled) {
            pa.node = pb.node = next++;
        } else {
            // The minimum lets a labelled end win only as long as Unlabelled is larger than the
            // real labels. One pass is not enough for a whole net: with A-B labelled 2 and C-D
            // labelled 3, a later wire B-C sets C to 2 but leaves D at 3. numberNodes settles such
            // cases.
            pa.node = pb.node = std::min(pa.node, pb.node);
        }
        // A wire whose ends coincide counts twice at its point.
        ++pa.connections;
        ++pb.connections;
    }
    // Points reached by part pins alone have no label yet; each becomes a node of its own.
    for (auto& [key, info] : m.pointMap)
        if (info.node == Unlabelled)
            info.node = next++;
    return static_cast<int>(m.pointMap.size());
}

// Expects the map to match the current wires. It spreads the lowest label through each connected
// net and then closes the gaps in the numbering.
void numberNodes(SchematicModel& m)
{
    // Endpoints of each wire, looked up once.
    std::vector<std::pair<PointInfo*, PointInfo*>> ends;
    ends.reserve(m.wires.size());
    for (const auto& w : m.wires) {
        const End a = wireEnd(*w, 0);
        const End b = wireEnd(*w, 1);
        ends.emplace_back(&pointAt(m, a.row, a.col), &pointAt(m, b.row, b.col));
    }
    // Labels only ever fall, so the loop ends once both ends of every wire agree.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& [pa, pb] : ends) {
            if (pa->node != pb->node) {
                pa->node = pb->node = std::min(pa->node, pb->node);
                changed = true;
            }
        }
    }
    std::vector<int> labels;
    labels.reserve(m.pointMap.size());
    for (const auto& [key, info] : m.pointMap)
        labels.push_back(info.node);
    std::sort(labels.begin(), labels.end());
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    // A label's rank in the sorted list becomes the node number: labels 0, 1, 2 and 5 turn into 0,
    // 1, 2 and 3. The order is kept, so a 0 stays 0.
    for (auto& [key, info] : m.pointMap)
        info.node = static_cast<int>(std::lower_bound(labels.begin(), labels.end(), info.node) - labels.begin());
}

int normalizeWires(SchematicModel& m)
{
    // The list points at wires and markers that are destroyed below, so it is emptied first.
    m.drawList.clear();
    splitWires(m);

    // Merging needs the counts as they are after the splits, when a wire touched in its middle
    // adds two ends at that point.
    buildPointMap(m);
    while (mergePass(m)) {
    }

    // Built once more so that merged-away points disappear and take no node number.
    buildPointMap(m);
    numberNodes(m);

    for (const auto& p : m.parts)
        m.drawList.push_back(p.get());
    for (const auto& w : m.wires)
        m.drawList.push_back(w.get());
    for (const auto& g : m.grounds)
        m.drawList.push_back(g.get());

    m.junctions.clear();
    for (const auto& [key, info] : m.pointMap) {
        // Where one wire ends on another, the split leaves three wire ends, which is enough for a
        // marker; a plain corner has two.
        if (info.connections <= 2)
            continue;
        m.junctions.push_back(std::make_unique<CanvasNode>(keyRow(key), keyCol(key)));
        m.drawList.push_back(m.junctions.back().get());
    }
    return static_cast<int>(m.drawList.size());
}

void deleteElements(SchematicModel& m)
{
    // The parts point into m.elements without owning anything, so their pointers are reset before
    // the elements go.
    for (auto& p : m.parts)
        p->element = nullptr;
    m.elements.clear();
}

void buildElements(SchematicModel& m)
{
    deleteElements(m);
    for (auto& part : m.parts) {
        // A source yields no element; it acts through the labels its pins received in
        // buildPointMap.
        if (part->kind == KindSource)
            continue;
        auto e = std::make_unique<Element>();
        // A part that reports a nonzero result is left out, and its element pointer stays null
        // from the reset above.
        if (part->toElement(*e) != 0)
            continue;
        int r = 0;
        int c = 0;
        part->pinAt(0, r, c);
        // The number is copied, so the element does not follow a later renumbering.
        e->nodeA = pointAt(m, r, c).node;
        part->pinAt(1, r, c);
        e->nodeB = pointAt(m, r, c).node;
        // The pointer is taken before ownership moves to m.elements; the element itself stays
        // where it is.
        part->element = e.get();
        m.elements.push_back(std::move(e));
    }
}

} // namespace qb
