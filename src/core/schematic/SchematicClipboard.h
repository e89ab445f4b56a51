#pragma once

// Copy and paste of schematic items: copies that belong to no schematic, and new items made from
// them for one, with labels and driver names of their own.

#include "SchematicEdits.h"

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace qb {

class SchematicModel;

struct ItemCopies {
    OwnedItems items; // wires, grounds and parts, drivers with their settings; no junction markers
    int anchorRow = 0; // the top left corner of what was copied
    int anchorCol = 0;

    bool empty() const { return items.empty(); }
};

// Copies of the items (in their order) that can be copied.
ItemCopies copyItems(const std::vector<const SchematicItem*>& items);

struct PastedItems {
    OwnedItems items;
    // Each pasted driver (among items) with the name of the one it was copied from.
    std::vector<std::pair<std::string, const DriverItem*>> drivers;
};

// New items from copies for model, at the copies' places. Resistors, capacitors and inductors
// take the next automatic labels of their kind, drivers their name numbered ("Woofer_2") and the
// next free colour; each label joins model.labels (given back when the items are discarded).
// Drivers register with the model's registry.
PastedItems pasteItems(const ItemCopies& copies, SchematicModel& model);

// The copies as the project file writes items, one line each ("R R1 5 10 1 0 -1 0 1 6.8 0 0").
QString itemLinesText(const ItemCopies& copies);

} // namespace qb
