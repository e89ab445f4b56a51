#pragma once

#include "SchematicItems.h"
#include "StockSections.h"

#include <QString>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qb {

class SchematicModel;
class Selection;

// Resistors, capacitors, inductors, drivers and sources are CanvasParts.
inline bool isPartKind(ItemKind kind) { return kind >= ItemKind::Resistor && kind <= ItemKind::Source; }

// The text of a part's main value: resistance (resistor and source), capacitance or
// inductance; the inductor's DC resistance is not its main value.
const QString& primaryValue(const PartItem& part);

// Items that belong to no schematic yet (being placed).
using OwnedItems = std::vector<std::unique_ptr<SchematicItem>>;

// The schematic of a new project: a source at (4, 2) and a ground at (6, 2), wires cleaned up.
void createInitialSchematic(SchematicModel& model);

// Creates the items of a section whose placement point is (row, col). Each component gets the
// next automatic label of its kind ("--" when none is free), which joins `labels`, is turned
// to the entry's orientation and gets the entry's values. Every created item joins
// `selection` with the entry's offsets; entries of other kinds create nothing.
OwnedItems createSection(const SectionTemplate& section, int row, int col, std::set<QString>& labels,
                         Selection& selection);

// Hands items over to the model: wires, grounds and parts to their lists; items is emptied.
void commitItems(SchematicModel& model, OwnedItems& items);

// Takes item out of the model and deletes it. Unless another part has the same name, a part's
// label leaves `labels`, and for a driver `orphanedDriver` (when given) receives its name: its
// curves should leave the stores (removeDriverCurves). False (nothing done) when the model does
// not hold the item.
bool deleteItem(SchematicModel& model, SchematicItem* item, std::string* orphanedDriver = nullptr);

// Deletes items that never joined the model; the labels they took are given back.
void discardItems(SchematicModel& model, OwnedItems& items);

// Removes label from the model's `labels` unless a part of the model still has it.
void releaseLabel(SchematicModel& model, const QString& label);

} // namespace qb
