#pragma once

#include <cstdint>
#include <limits>
#include <map>

namespace qb {

class SchematicModel;

// Node label of a point that has none yet; above every real label, however many nets there are.
constexpr int Unlabelled = std::numeric_limits<int>::max();

// Connection data of one grid point.
struct PointInfo {
    int connections = 0; // ground pins, part pins and wire ends on the point
    int node = Unlabelled; // node label
};

// Point key, ordered row-major for any int row and column.
using PointKey = std::int64_t;
inline PointKey pointKey(int row, int col)
{
    // A multiplication, not a shift: shifting a negative row left is undefined.
    return static_cast<PointKey>(row) * (PointKey(1) << 32) + (static_cast<std::uint32_t>(col) ^ 0x80000000u);
}
inline int keyRow(PointKey k) { return static_cast<int>(k >> 32); }
inline int keyCol(PointKey k) { return static_cast<int>(static_cast<std::uint32_t>(k) ^ 0x80000000u); }

// Every grid point that a ground pin, a part pin or a wire end lies on.
using PointMap = std::map<PointKey, PointInfo>;

// The connections of each point and preliminary node labels: 0 for ground pins and the
// source's first pin, 1 for the source's second, one new label per wire whose ends have
// none, the lower one where they meet, and a new label for every point still without one.
PointMap buildPointMap(const SchematicModel& model);

} // namespace qb
