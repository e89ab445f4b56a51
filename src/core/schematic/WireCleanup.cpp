#include "WireCleanup.h"

#include "Connectivity.h"
#include "SchematicModel.h"

#include <algorithm>
#include <set>
#include <unordered_map>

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

// The wire list while the clean-up works on it. New wires go to the front of the list and any
// wire may leave it, so each wire carries its place: new ones count down from -1 (the newest
// first), those of the schematic keep their index. The list is put back in that order at the
// end. Every point knows the wires with an end on it, in list order, so that a merge finds its
// two wires without a scan of the list.
class WireList {
public:
    explicit WireList(std::vector<std::unique_ptr<WireItem>>& wires)
    {
        for (std::size_t k = 0; k < wires.size(); ++k)
            insert(static_cast<long long>(k), std::move(wires[k]));
        wires.clear();
    }

    // The wires in list order, for the schematic.
    std::vector<std::unique_ptr<WireItem>> take()
    {
        std::vector<std::unique_ptr<WireItem>> out;
        out.reserve(m_wires.size());
        for (auto& [place, wire] : m_wires)
            out.push_back(std::move(wire));
        m_wires.clear();
        m_atPoint.clear();
        return out;
    }

    long long prepend(int r0, int c0, int r1, int c1)
    {
        const long long place = m_nextNew--;
        insert(place, std::make_unique<WireItem>(r0, c0, r1, c1));
        return place;
    }

    void erase(long long place)
    {
        const auto it = m_wires.find(place);
        for (PointKey k : ends(*it->second))
            m_atPoint[k].erase(place);
        m_wires.erase(it);
    }

    const WireItem& at(long long place) const { return *m_wires.at(place); }
    // The places of the wires with an end on the point, in list order.
    const std::set<long long>& atPoint(PointKey k) { return m_atPoint[k]; }
    // The places of the schematic's own wires, in list order (before anything was prepended).
    std::vector<long long> places() const
    {
        std::vector<long long> out;
        out.reserve(m_wires.size());
        for (const auto& entry : m_wires)
            out.push_back(entry.first);
        return out;
    }

private:
    static std::vector<PointKey> ends(const WireItem& w)
    {
        const End a = wireEnd(w, 0), b = wireEnd(w, 1);
        return {pointKey(a.row, a.col), pointKey(b.row, b.col)};
    }

    void insert(long long place, std::unique_ptr<WireItem> wire)
    {
        for (PointKey k : ends(*wire))
            m_atPoint[k].insert(place);
        m_wires.emplace(place, std::move(wire));
    }

    std::map<long long, std::unique_ptr<WireItem>> m_wires; // by place
    std::unordered_map<PointKey, std::set<long long>> m_atPoint;
    long long m_nextNew = -1;
};

// The rows of the map's points in each column, ascending.
std::unordered_map<int, std::vector<int>> rowsByColumn(const PointMap& map)
{
    std::unordered_map<int, std::vector<int>> out;
    for (const auto& entry : map) // row-major: each column's rows come in ascending order
        out[keyCol(entry.first)].push_back(keyRow(entry.first));
    return out;
}

// Splits the wire at `place` where map points lie strictly inside it; the pieces go to the front
// in order from its first end. True when it was split (the caller then removes it).
bool splitWire(WireList& list, const PointMap& map, const std::unordered_map<int, std::vector<int>>& columns,
               long long place)
{
    End a = wireEnd(list.at(place), 0);
    End b = wireEnd(list.at(place), 1);
    if (a.row == b.row) {
        if (a.col > b.col)
            std::swap(a, b);
        if (b.col - a.col < 2)
            return false;
        std::vector<int> cols;
        for (auto it = map.upper_bound(pointKey(a.row, a.col)); it != map.end() && it->first < pointKey(a.row, b.col);
             ++it)
            cols.push_back(keyCol(it->first));
        if (cols.empty())
            return false;
        int start = a.col;
        for (int c : cols) {
            list.prepend(a.row, start, a.row, c);
            start = c;
        }
        list.prepend(a.row, start, a.row, b.col);
        return true;
    }
    if (a.col == b.col) {
        if (a.row > b.row)
            std::swap(a, b);
        const auto column = columns.find(a.col);
        if (b.row - a.row < 2 || column == columns.end())
            return false;
        const std::vector<int>& rows = column->second;
        auto first = std::upper_bound(rows.begin(), rows.end(), a.row);
        auto last = std::lower_bound(first, rows.end(), b.row);
        if (first == last)
            return false;
        int start = a.row;
        for (auto it = first; it != last; ++it) {
            list.prepend(start, a.col, *it, a.col);
            start = *it;
        }
        list.prepend(start, a.col, b.row, a.col);
        return true;
    }
    return false; // diagonal wires are never split
}

void splitWires(const PointMap& map, WireList& list)
{
    const auto columns = rowsByColumn(map);
    for (long long place : list.places()) {
        if (splitWire(list, map, columns, place))
            list.erase(place);
    }
}

// Joins the two wires that meet at a point with exactly two connections (counted before the
// first pass) when their far ends share a row or a column; the joined wire goes to the front.
// The points are taken in row-major order, pass after pass, until a pass joins nothing. A point
// is looked at again only when the wires on it changed since it was last looked at: it would
// join nothing otherwise.
void mergeWires(WireList& list, const PointMap& beforeMerge)
{
    std::set<PointKey> changed; // points whose wires changed since they were looked at
    for (const auto& [key, info] : beforeMerge)
        if (info.connections == 2)
            changed.insert(key);
    const auto mark = [&](const WireItem& w) {
        for (int pin = 0; pin < 2; ++pin) {
            const End e = wireEnd(w, pin);
            const PointKey k = pointKey(e.row, e.col);
            const auto info = beforeMerge.find(k);
            if (info != beforeMerge.end() && info->second.connections == 2)
                changed.insert(k);
        }
    };
    while (!changed.empty()) {
        // One pass: the changed points in order, also those that change during it behind the
        // one looked at; those that change before it wait for the next pass.
        PointKey from = *changed.begin();
        for (auto it = changed.lower_bound(from); it != changed.end(); it = changed.lower_bound(from)) {
            const PointKey key = *it;
            changed.erase(it);
            from = key + 1;
            const std::set<long long>& on = list.atPoint(key);
            if (on.size() != 2)
                continue;
            const int r = keyRow(key), c = keyCol(key);
            long long found[2];
            End far[2];
            int n = 0;
            for (long long place : on) {
                const WireItem& w = list.at(place);
                const End a = wireEnd(w, 0), b = wireEnd(w, 1);
                found[n] = place;
                far[n] = a.row == r && a.col == c ? b : a;
                ++n;
            }
            if (far[0].row != far[1].row && far[0].col != far[1].col)
                continue;
            for (long long place : found) {
                mark(list.at(place));
                list.erase(place);
            }
            const long long joined = list.prepend(far[0].row, far[0].col, far[1].row, far[1].col);
            mark(list.at(joined));
        }
    }
}

} // namespace

int cleanUpWires(SchematicModel& m)
{
    m.drawList.clear();
    {
        const PointMap beforeSplit = buildPointMap(m);
        WireList list(m.wires);
        splitWires(beforeSplit, list);
        m.wires = list.take();
    }
    const PointMap beforeMerge = buildPointMap(m);
    {
        WireList list(m.wires);
        mergeWires(list, beforeMerge);
        m.wires = list.take();
    }

    for (const auto& p : m.parts)
        m.drawList.push_back(p.get());
    for (const auto& w : m.wires)
        m.drawList.push_back(w.get());
    for (const auto& g : m.grounds)
        m.drawList.push_back(g.get());

    m.junctions.clear();
    for (const auto& [key, info] : buildPointMap(m)) {
        if (info.connections <= 2)
            continue;
        m.junctions.push_back(std::make_unique<JunctionItem>(keyRow(key), keyCol(key)));
        m.drawList.push_back(m.junctions.back().get());
    }
    return static_cast<int>(m.drawList.size());
}

} // namespace qb
