#pragma once

#include "OptimiseSetup.h"
#include "SchematicItems.h"

#include <QString>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qb {

class SchematicModel;

// A deep copy of a schematic as the editor leaves it after an edit: every item with every
// field, the junction markers, the draw list's order, the label set, the listening distance and the optimiser's set-up. Restoring it gives the
// model back exactly, so undo needs no wire clean-up afterwards.
class SchematicSnapshot {
public:
    explicit SchematicSnapshot(const SchematicModel& model);
    SchematicSnapshot(const SchematicSnapshot&) = delete;
    SchematicSnapshot& operator=(const SchematicSnapshot&) = delete;

    // Replaces every item, marker and label of model by copies of the snapshot's; nothing is
    // selected. Drivers register with the model's registry.
    void restoreTo(SchematicModel& model) const;

    // Names (8-bit) of the drivers in the snapshot.
    std::set<std::string> driverNames() const;

private:
    // Where a draw-list entry lives: which list, at which index.
    enum class List : unsigned char { Parts, Wires, Grounds, Junctions };
    struct DrawEntry {
        List list;
        std::size_t index;
    };

    std::vector<std::unique_ptr<SchematicItem>> m_parts;
    std::vector<std::unique_ptr<SchematicItem>> m_wires;
    std::vector<std::unique_ptr<SchematicItem>> m_grounds;
    std::vector<std::unique_ptr<SchematicItem>> m_junctions;
    std::vector<DrawEntry> m_drawList;
    std::set<QString> m_labels;
    double m_listeningDistance = 0.0;
    OptimiseSetup m_optimise;
};

// Names (8-bit) of the drivers of a model.
std::set<std::string> driverNames(const SchematicModel& model);

} // namespace qb
