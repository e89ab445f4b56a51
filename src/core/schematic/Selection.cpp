/*
 * Keeps the list of selected items in step with the flag on each item, and shifts or turns the
 * group through offsets stored per entry. anchorAt or add sets the offsets that moveTo relies on,
 * and rotateAbout refreshes them so that a move can go on after a turn. Across a wire clean-up,
 * takeFrom records places and drops the entries while their items still exist, and restoreTo then
 * selects whatever now lies there.
 */
#include "Selection.h"

#include "SchematicItems.h"
#include "SchematicModel.h"

#include <algorithm>
#include <limits>

namespace qb {

bool Selection::contains(const SchematicItem* item) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [item](const SelectionEntry& e) { return e.item == item; });
}

void Selection::add(SchematicItem* item, int dRow, int dCol)
{
    if (!item || contains(item))
        return;
    item->selected = true;
    m_entries.push_back(SelectionEntry{item, dRow, dCol});
}

void Selection::clear()
{
    // Each item is written to here, so all of them must still exist; forget() is for the other
    // case.
    for (SelectionEntry& e : m_entries)
        e.item->selected = false;
    m_entries.clear();
}

void Selection::removeIf(const std::function<bool(const SchematicItem&)>& pred)
{
    // A partition keeps the dropped entries intact behind the kept ones, so their flags can still
    // be cleared before the erase. The kept entries stay in order.
    auto keep = std::stable_partition(m_entries.begin(), m_entries.end(),
                                      [&pred](const SelectionEntry& e) { return !pred(*e.item); });
    for (auto it = keep; it != m_entries.end(); ++it)
        it->item->selected = false;
    m_entries.erase(keep, m_entries.end());
}

void Selection::anchorAt(int row, int col)
{
    for (SelectionEntry& e : m_entries) {
        e.dRow = e.item->row - row;
        e.dCol = e.item->col - col;
    }
}

void Selection::moveTo(int row, int col)
{
    for (SelectionEntry& e : m_entries) {
        e.item->row = row + e.dRow;
        e.item->col = col + e.dCol;
    }
}

bool Selection::rotateAbout(int row, int col)
{
    // All items are checked before the first one turns, so a refusal never leaves the group half
    // rotated.
    if (m_entries.empty()
        || std::any_of(m_entries.begin(), m_entries.end(), [](const SelectionEntry& e) { return !e.item->rotatable; }))
        return false;
    for (SelectionEntry& e : m_entries) {
        e.item->rotate(row, col);
        e.dRow = e.item->row - row;
        e.dCol = e.item->col - col;
    }
    return true;
}

void SelectedWires::Runs::add(int line, int from, int to)
{
    // A wire may run backwards: column 7 with dCol -4 is stored as (3, 7).
    m_lines[line].emplace_back(std::min(from, to), std::max(from, to));
}

void SelectedWires::Runs::join()
{
    for (auto& [line, runs] : m_lines) {
        std::sort(runs.begin(), runs.end());
        std::vector<std::pair<int, int>> joined;
        for (const auto& run : runs) {
            // Sorting makes one comparison with the last joined run enough. Touching runs (2, 5)
            // and (5, 9) become (2, 9); the maximum keeps (2, 9) whole when (3, 4) follows.
            if (!joined.empty() && run.first <= joined.back().second)
                joined.back().second = std::max(joined.back().second, run.second);
            else
                joined.push_back(run);
        }
        runs = std::move(joined);
    }
}

bool SelectedWires::Runs::covers(int line, int from, int to) const
{
    const auto it = m_lines.find(line);
    if (it == m_lines.end())
        return false;
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    // The last run starting at or before lo is the only one that can hold [lo, hi].
    const auto& runs = it->second;
    // The largest int as second value places the search behind every run that starts at lo. With
    // runs (2, 9) and (12, 15), a query for 4 to 7 finds (12, 15), steps back to (2, 9) and
    // succeeds.
    auto run = std::upper_bound(runs.begin(), runs.end(), std::make_pair(lo, std::numeric_limits<int>::max()));
    if (run == runs.begin())
        return false;
    --run;
    return hi <= run->second;
}

namespace {

std::pair<PointKey, PointKey> endKeys(const WireItem& wire)
{
    const PointKey a = pointKey(wire.row, wire.col);
    const PointKey b = pointKey(wire.row + wire.dRow, wire.col + wire.dCol);
    return {std::min(a, b), std::max(a, b)};
}

} // namespace

void SelectedWires::takeFrom(Selection& selection, const std::function<bool(const SchematicItem&)>& take)
{
    for (const SelectionEntry& e : selection.entries()) {
        if (!take(*e.item))
            continue;
        if (e.item->kind == ItemKind::Junction) {
            m_junctions.insert(pointKey(e.item->row, e.item->col));
            continue;
        }
        if (e.item->kind != ItemKind::Wire)
            continue;
        const auto& w = static_cast<const WireItem&>(*e.item);
        if (w.dRow == 0 && w.dCol == 0)
            m_points.insert(pointKey(w.row, w.col));
        else if (w.dRow == 0)
            m_rows.add(w.row, w.col, w.col + w.dCol);
        else if (w.dCol == 0)
            m_cols.add(w.col, w.row, w.row + w.dRow);
        else
            m_diagonals.insert(endKeys(w));
    }
    // covers() needs sorted, disjoint runs, so joining comes after the last add.
    m_rows.join();
    m_cols.join();
    // Removal waits until the loop over the entries has ended, since it changes that vector.
    // `take` is asked again here and must give the same answers as before.
    selection.removeIf([&take](const SchematicItem& item) {
        return (item.kind == ItemKind::Wire || item.kind == ItemKind::Junction) && take(item);
    });
}

bool SelectedWires::covers(const WireItem& w) const
{
    if (w.dRow == 0 && w.dCol == 0)
        return m_points.count(pointKey(w.row, w.col)) > 0;
    if (w.dRow == 0)
        return m_rows.covers(w.row, w.col, w.col + w.dCol);
    if (w.dCol == 0)
        return m_cols.covers(w.col, w.row, w.row + w.dRow);
    return m_diagonals.count(endKeys(w)) > 0;
}

void SelectedWires::restoreTo(const SchematicModel& model, Selection& selection) const
{
    for (const auto& wire : model.wires) {
        // Restored entries get zero offsets, so anchorAt must run before the next moveTo.
        if (covers(*wire))
            selection.add(wire.get());
    }
    for (const auto& junction : model.junctions) {
        if (m_junctions.count(pointKey(junction->row, junction->col)))
            selection.add(junction.get());
    }
}

} // namespace qb
