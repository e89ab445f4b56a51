#pragma once

#include <functional>
#include <vector>

namespace qb {

class CanvasObject;

// A selected item and its grid offset from the reference point of the current drag or
// placement.
struct SelectionEntry {
    CanvasObject* item = nullptr; // not owned
    int dRow = 0;
    int dCol = 0;
};

// The editor's selection: each item at most once, each with its `selected` flag set while it
// is in here. Owns none of the items.
class Selection {
public:
    const std::vector<SelectionEntry>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    bool contains(const CanvasObject* item) const;

    // Appends item with the offsets and sets its flag; an item already in keeps its entry.
    void add(CanvasObject* item, int dRow = 0, int dCol = 0);
    // Clears every item's flag and empties the selection.
    void clear();
    // Empties the selection without touching the items (for items about to be deleted).
    void forget() { m_entries.clear(); }
    // Drops (and deselects) the entries whose item satisfies pred.
    void removeIf(const std::function<bool(const CanvasObject&)>& pred);

    // Offsets become each item's position relative to (row, col).
    void anchorAt(int row, int col);
    // Every item moves to (row, col) plus its offsets.
    void moveTo(int row, int col);
    // Quarter turn of every item about (row, col), offsets following; nothing happens (false)
    // when the selection is empty or any item cannot be rotated.
    bool rotateAbout(int row, int col);

private:
    std::vector<SelectionEntry> m_entries;
};

} // namespace qb
