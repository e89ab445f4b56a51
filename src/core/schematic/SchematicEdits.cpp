/*
 * Builds new items from section templates, moves owned items into a model and takes them out
 * again. Items being placed belong to an OwnedItems list until commitItems hands them to the model
 * or discardItems destroys them. Labels are tracked in a set beside the parts: createSection adds
 * to the set it is given, while deleting and discarding go through releaseLabel, which frees a
 * label only when no part in the model still has it.
 */
#include "SchematicEdits.h"

#include "AutoLabel.h"
#include "SchematicItems.h"
#include "SchematicModel.h"
#include "Selection.h"
#include "WireCleanup.h"

#include <algorithm>

namespace qb {

namespace {

template <typename T>
bool eraseOwned(std::vector<std::unique_ptr<T>>& list, const SchematicItem* item)
{
    auto it = std::find_if(list.begin(), list.end(), [item](const std::unique_ptr<T>& p) { return p.get() == item; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// The cast is unchecked, so the caller must have matched the item's kind to T first, as
// commitItems does in its switch.
template <typename T>
std::unique_ptr<T> downcast(std::unique_ptr<SchematicItem> item)
{
    return std::unique_ptr<T>(static_cast<T*>(item.release()));
}

bool labelInUse(const SchematicModel& model, const QString& label)
{
    return std::any_of(model.parts.begin(), model.parts.end(),
                       [&label](const std::unique_ptr<PartItem>& p) { return p->label == label; });
}

} // namespace

const QString& primaryValue(const PartItem& part)
{
    switch (part.kind) {
    case ItemKind::Capacitor: return part.capacitance;
    case ItemKind::Inductor: return part.inductance;
    default: return part.resistance;
    }
}

void createInitialSchematic(SchematicModel& model)
{
    auto source = std::make_unique<PartItem>(ItemKind::Source);
    source->row = 4;
    source->col = 2;
    model.addPart(std::move(source));
    // The two touch without a wire: the source's pin 0 lies at (4 + 1, 2) and the ground's pin at
    // (6 - 1, 2), both (5, 2).
    model.addGround(std::make_unique<GroundItem>(6, 2));
    cleanUpWires(model);
}

OwnedItems createSection(const SectionTemplate& section, int row, int col, std::set<QString>& labels,
                         Selection& selection)
{
    OwnedItems items;
    for (const TemplateEntry& e : section) {
        std::unique_ptr<SchematicItem> item;
        switch (e.kind) {
        case ItemKind::Wire:
            item = std::make_unique<WireItem>(row + e.row, col + e.col, row + e.endRow, col + e.endCol);
            break;
        case ItemKind::Ground: item = std::make_unique<GroundItem>(row + e.row, col + e.col); break;
        case ItemKind::Resistor:
        case ItemKind::Capacitor:
        case ItemKind::Inductor: {
            auto part = std::make_unique<PartItem>(e.kind);
            const QString label = nextLabel(labels, e.kind);
            if (!label.isEmpty())
                part->label = label;
            part->row = row + e.row;
            part->col = col + e.col;
            // Any orientation value names one of the four quarter turns.
            const int turns = ((e.orientation % 4) + 4) % 4;
            // An entry orientation of -1 gives turns = 3, so three calls. The loop ends because
            // these three kinds are rotatable; on other parts rotate does nothing. The arguments
            // -1, -1 keep the part at its own grid point.
            while (part->orientation != turns)
                part->rotate(-1, -1);
            part->setValues(e.r, e.c, e.l);
            labels.insert(part->label);
            item = std::move(part);
            break;
        }
        // This continues the for loop, so a null item never reaches the selection or the list.
        default: continue;
        }
        selection.add(item.get(), e.row, e.col);
        items.push_back(std::move(item));
    }
    return items;
}

void commitItems(SchematicModel& model, OwnedItems& items)
{
    for (auto& item : items) {
        switch (item->kind) {
        case ItemKind::Wire: model.addWire(downcast<WireItem>(std::move(item))); break;
        case ItemKind::Ground: model.addGround(downcast<GroundItem>(std::move(item))); break;
        case ItemKind::Resistor:
        case ItemKind::Capacitor:
        case ItemKind::Inductor:
        case ItemKind::Driver:
        case ItemKind::Source: model.addPart(downcast<PartItem>(std::move(item))); break;
        default: break; // junction markers are never placed
        }
    }
    // Destroys whatever the switch did not move out, such as a junction marker.
    items.clear();
}

bool deleteItem(SchematicModel& model, SchematicItem* item, std::string* orphanedDriver)
{
    // The draw list does not own its items, so the pointer has to leave it before the owning list
    // destroys the item.
    model.drawList.erase(std::remove(model.drawList.begin(), model.drawList.end(), item), model.drawList.end());
    switch (item->kind) {
    case ItemKind::Wire: return eraseOwned(model.wires, item);
    case ItemKind::Junction: return eraseOwned(model.junctions, item);
    case ItemKind::Ground: return eraseOwned(model.grounds, item);
    default: break;
    }
    auto it = std::find_if(model.parts.begin(), model.parts.end(),
                           [item](const std::unique_ptr<PartItem>& p) { return p.get() == item; });
    if (it == model.parts.end())
        return false;
    // Taking ownership keeps the part alive after its list entry is gone: its label is still
    // needed, and labelInUse must no longer find the part itself.
    std::unique_ptr<PartItem> part = std::move(*it);
    model.parts.erase(it);
    // Curve names may be shared: the curves go only with the last driver of that name.
    if (orphanedDriver && part->kind == ItemKind::Driver && !labelInUse(model, part->label))
        *orphanedDriver = static_cast<DriverItem&>(*part).name8();
    releaseLabel(model, part->label);
    return true;
}

void discardItems(SchematicModel& model, OwnedItems& items)
{
    for (auto& item : items) {
        if (isPartKind(item->kind)) {
            const QString label = static_cast<PartItem&>(*item).label;
            // The label was copied first because this destroys the part, and a driver's destructor
            // also leaves its registry.
            item.reset();
            releaseLabel(model, label);
        }
    }
    items.clear();
}

void releaseLabel(SchematicModel& model, const QString& label)
{
    if (!labelInUse(model, label))
        model.labels.erase(label);
}

} // namespace qb
