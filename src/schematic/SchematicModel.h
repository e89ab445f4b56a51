#pragma once

#include "engine/Element.h"
#include "schematic/CanvasItems.h"

#include <QString>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace qb {

// Node label of a point that has none yet; above every real label, however many nets there are.
constexpr int Unlabelled = std::numeric_limits<int>::max();

// Connection data of one grid point.
struct PointInfo {
    int connections = 0;  // ground pins, part pins and wire ends on the point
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

// The schematic as data: the items, the derived lists of the netlist extraction and the
// element records. The editor widget owns one and translates user input into changes here.
class SchematicModel {
public:
    SchematicModel() = default;
    ~SchematicModel();
    SchematicModel(const SchematicModel&) = delete;
    SchematicModel& operator=(const SchematicModel&) = delete;

    // Deletes every item, marker and element and empties all lists and the label set.
    void clear();
    bool empty() const { return parts.empty() && wires.empty() && grounds.empty(); }

    // Appends and takes ownership; a part's label goes into `labels`.
    CanvasPart* addPart(std::unique_ptr<CanvasPart> part);
    CanvasWire* addWire(std::unique_ptr<CanvasWire> wire);
    CanvasGround* addGround(std::unique_ptr<CanvasGround> ground);

    // Edit count: bumped by every edit of the schematic, of a value or of a driver's data.
    // Whoever saves or loads notes it then, to know later whether anything is unsaved.
    void markModified() { ++revision; }
    unsigned long long revision = 0;

    // Drivers register here for their colour; declared first so it outlives the parts.
    DriverRegistry driverRegistry;

    std::vector<std::unique_ptr<CanvasPart>> parts;
    std::vector<std::unique_ptr<CanvasWire>> wires;
    std::vector<std::unique_ptr<CanvasGround>> grounds;
    std::vector<std::unique_ptr<CanvasNode>> junctions;
    std::vector<CanvasObject*> drawList; // parts, wires, grounds, junctions; not owning
    std::vector<std::unique_ptr<Element>> elements;
    std::map<PointKey, PointInfo> pointMap;
    std::set<QString> labels;
};

} // namespace qb
