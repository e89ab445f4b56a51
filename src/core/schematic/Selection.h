#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace qb {

class SchematicItem;
class WireItem;
class SchematicModel;

// A selected item and its grid offset from the reference point of the current drag or
// placement.
struct SelectionEntry {
    SchematicItem* item = nullptr; // not owned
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
    bool contains(const SchematicItem* item) const;

    // Appends item with the offsets and sets its flag; an item already in keeps its entry.
    void add(SchematicItem* item, int dRow = 0, int dCol = 0);
    // Clears every item's flag and empties the selection.
    void clear();
    // Empties the selection without touching the items (for items about to be deleted).
    void forget() { m_entries.clear(); }
    // Drops (and deselects) the entries whose item satisfies pred.
    void removeIf(const std::function<bool(const SchematicItem&)>& pred);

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

// Where the selected wires and junction markers lie. The netlist extraction splits and merges
// wires and replaces the junction markers, so across it they are found again by their place.
class SelectedWires {
public:
    // Takes the wires and junction markers for which `take` holds out of the selection (they may
    // be deleted next) and remembers where they lie.
    void takeFrom(Selection& selection, const std::function<bool(const SchematicItem&)>& take);
    // Selects every wire of model that lies wholly on remembered wires (so the pieces of a split
    // wire and the merger of two selected ones, but not a merger with an unselected one) and
    // every junction marker on a remembered one's point.
    void restoreTo(const SchematicModel& model, Selection& selection) const;

private:
    // Stretches along rows (or columns) that selected wires cover, joined where they touch.
    class Runs {
    public:
        void add(int line, int from, int to);
        void join();
        bool covers(int line, int from, int to) const;

    private:
        std::map<int, std::vector<std::pair<int, int>>> m_lines;
    };

    bool covers(const WireItem& wire) const;

    Runs m_rows; // horizontal wires, by row
    Runs m_cols; // vertical wires, by column
    std::set<std::pair<std::int64_t, std::int64_t>> m_diagonals; // end point keys, ordered
    std::set<std::int64_t> m_points; // wires whose ends coincide
    std::set<std::int64_t> m_junctions;
};

} // namespace qb
