#pragma once

#include "Connectivity.h"
#include "SchematicItems.h"

#include <QString>
#include <memory>
#include <set>
#include <vector>

namespace qb {

// The schematic as data: the items, and the junction markers and draw list that the wire
// clean-up (WireCleanup.h) derives from them. The editor owns one and is the only one that
// changes it; the circuit code reads it (Netlist.h) and never writes to it.
class SchematicModel {
public:
    SchematicModel() = default;
    ~SchematicModel();
    SchematicModel(const SchematicModel&) = delete;
    SchematicModel& operator=(const SchematicModel&) = delete;

    // Deletes every item and marker and empties all lists and the label set.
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
    std::set<QString> labels;
};

} // namespace qb
