#pragma once

namespace qb {

class SchematicItem;
class SchematicModel;

// The item under pixel (x, y) at grid pitch `pitch`, or null: a part whose centre is the
// nearest grid point, else a horizontal or vertical wire running within a third of a pitch of
// the position across the grid step under it, else a ground standing on the nearest grid
// point. Diagonal wires are never hit.
SchematicItem* itemAt(const SchematicModel& model, int pitch, int x, int y);

} // namespace qb
