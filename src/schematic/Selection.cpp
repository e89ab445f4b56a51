/*
 * Keeps a list of items it does not own, each with its offset from a reference point, and mirrors
 * membership in the item's selected flag. A drag calls anchorAt once to record the offsets, then
 * moveTo for each new reference point. The entries are bare pointers, so they must be dropped
 * before their items are deleted.
 */
#include "Selection.h"

#include "CanvasItems.h"

#include <algorithm>

namespace qb {

bool Selection::contains(const CanvasObject* item) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [item](const SelectionEntry& e) { return e.item == item; });
}

void Selection::add(CanvasObject* item, int dRow, int dCol)
{
    if (!item || contains(item))
        return;
    item->selected = true;
    m_entries.push_back(SelectionEntry{item, dRow, dCol});
}

void Selection::clear()
{
    for (SelectionEntry& e : m_entries)
        e.item->selected = false;
    m_entries.clear();
}

void Selection::removeIf(const std::function<bool(const CanvasObject&)>& pred)
{
    // Unlike remove_if, this leaves the dropped entries intact behind keep, so their flags can
    // still be cleared.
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
    // Checked before anything turns, so a mixed selection is never left half rotated.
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

} // namespace qb
