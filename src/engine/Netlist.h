#pragma once

namespace qb {

class SchematicModel;

// Splits wires where another connection touches them, joins straight runs again, numbers the
// nodes and places junction markers. Returns the number of draw-list items.
// Prints "HC:[%d,%d-%d] " / "VC:[%d-%d,%d] " for every split segment on standard output.
int normalizeWires(SchematicModel& model);

// Rebuilds the point map: connections per grid point and preliminary node labels.
// Returns the number of points.
int buildPointMap(SchematicModel& model);

// Propagates labels along wires and compacts them to 0 ... n-1 (0 ground, 1 the driven
// source terminal, or the lowest other net when there is no source).
void numberNodes(SchematicModel& model);

// Replaces the element records: one per resistor, capacitor, inductor and driver, in part
// order, and links each part to its record.
void buildElements(SchematicModel& model);

// Deletes every element record and clears the parts' links to them.
void deleteElements(SchematicModel& model);

} // namespace qb
