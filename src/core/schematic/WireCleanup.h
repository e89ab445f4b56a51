#pragma once

namespace qb {

class SchematicModel;

// The clean-up that every stored schematic shows: wires are split where another connection
// touches them between their ends, then two wires that meet at a point with exactly two
// connections are joined when their far ends share a row or a column. New pieces go to the
// front of the wire list, in the order in which they are made; diagonal wires are never split.
// Then the junction markers (points with more than two connections, in row-major order) and
// the draw list (parts, wires, grounds, junctions) are made anew. Returns the number of
// draw-list items.
//
// This is an edit of the schematic: the editor applies it, and so do project loading and the
// CLI, before the netlist is extracted.
int cleanUpWires(SchematicModel& model);

} // namespace qb
