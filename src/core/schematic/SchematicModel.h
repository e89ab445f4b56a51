#pragma once

#include "Connectivity.h"
#include "OptimiseSetup.h"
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

    // Deletes every item and marker, empties all lists and the label set, and returns to the far field.
    void clear();
    bool empty() const { return parts.empty() && wires.empty() && grounds.empty(); }

    // Appends and takes ownership; a part's label goes into `labels`.
    PartItem* addPart(std::unique_ptr<PartItem> part);
    WireItem* addWire(std::unique_ptr<WireItem> wire);
    GroundItem* addGround(std::unique_ptr<GroundItem> ground);

    // Edit count: bumped by every edit of the schematic, of a value or of a driver's data.
    // Whoever saves or loads notes it then, to know later whether anything is unsaved.
    void markModified() { ++revision; }
    unsigned long long revision = 0;

    // Drivers register here for their colour; declared first so it outlives the parts.
    DriverRegistry driverRegistry;

    std::vector<std::unique_ptr<PartItem>> parts;
    std::vector<std::unique_ptr<WireItem>> wires;
    std::vector<std::unique_ptr<GroundItem>> grounds;
    std::vector<std::unique_ptr<JunctionItem>> junctions;
    std::vector<SchematicItem*> drawList; // parts, wires, grounds, junctions; not owning
    std::set<QString> labels;

    // Metres from the reference point to the listener; 0 for the far field. With the drivers'
    // placements it decides how their responses add up.
    double listeningDistance = 0.0;
    // The optimiser's set-up, stored with the project.
    OptimiseSetup optimise;
};

} // namespace qb
