/*
 * Copies a schematic into detached clones and builds a model back from them. Draw-list pointers
 * mean nothing for another set of clones, so the constructor turns each into a list and an index,
 * and restoreTo() looks up the new item at that place. This relies on both directions keeping the
 * order within the four lists. Restoring clones once more, so the snapshot keeps its own items and
 * can be restored again.
 */
#include "SchematicSnapshot.h"

#include "SchematicModel.h"

#include <unordered_map>

namespace qb {

namespace {

template <class T>
std::unique_ptr<T> cloneAs(const SchematicItem& item, DriverRegistry* registry)
{
    // The cast below is unchecked: T must be the item's real class or a base of it.
    std::unique_ptr<SchematicItem> copy = item.clone(registry);
    copy->selected = false;
    return std::unique_ptr<T>(static_cast<T*>(copy.release()));
}

} // namespace

SchematicSnapshot::SchematicSnapshot(const SchematicModel& model)
    : m_labels(model.labels)
    , m_listeningDistance(model.listeningDistance)
    , m_optimise(model.optimise)
{
    std::unordered_map<const SchematicItem*, DrawEntry> where;
    auto copy = [&where](const auto& from, std::vector<std::unique_ptr<SchematicItem>>& to, List list) {
        to.reserve(from.size());
        // to.size() is read before the push, so it is the index the copy is about to get: the
        // third wire is noted as {Wires, 2}.
        for (const auto& item : from) {
            where[item.get()] = DrawEntry{list, to.size()};
            to.push_back(cloneAs<SchematicItem>(*item, nullptr));
        }
    };
    copy(model.parts, m_parts, List::Parts);
    copy(model.wires, m_wires, List::Wires);
    copy(model.grounds, m_grounds, List::Grounds);
    copy(model.junctions, m_junctions, List::Junctions);
    m_drawList.reserve(model.drawList.size());
    for (const SchematicItem* item : model.drawList) {
        const auto it = where.find(item);
        if (it != where.end()) // the draw list names only items of the lists
            m_drawList.push_back(it->second);
    }
}

void SchematicSnapshot::restoreTo(SchematicModel& model) const
{
    // The lists must start empty for the stored indices to fit; pointers to the model's former
    // items dangle from here on.
    model.clear();
    DriverRegistry* registry = &model.driverRegistry;
    for (const auto& p : m_parts)
        model.parts.push_back(cloneAs<PartItem>(*p, registry));
    for (const auto& w : m_wires)
        model.wires.push_back(cloneAs<WireItem>(*w, registry));
    for (const auto& g : m_grounds)
        model.grounds.push_back(cloneAs<GroundItem>(*g, registry));
    for (const auto& j : m_junctions)
        model.junctions.push_back(cloneAs<JunctionItem>(*j, registry));
    // Needs all four lists filled, as an entry may name any of them.
    model.drawList.reserve(m_drawList.size());
    for (const DrawEntry& e : m_drawList) {
        switch (e.list) {
        case List::Parts: model.drawList.push_back(model.parts[e.index].get()); break;
        case List::Wires: model.drawList.push_back(model.wires[e.index].get()); break;
        case List::Grounds: model.drawList.push_back(model.grounds[e.index].get()); break;
        case List::Junctions: model.drawList.push_back(model.junctions[e.index].get()); break;
        }
    }
    // The parts were pushed without addPart(), so no label has been entered yet.
    model.labels = m_labels;
    model.listeningDistance = m_listeningDistance;
    model.optimise = m_optimise;
}

std::set<std::string> SchematicSnapshot::driverNames() const
{
    // Drivers sharing a name yield one entry.
    std::set<std::string> names;
    for (const auto& p : m_parts) {
        if (p->kind == ItemKind::Driver)
            names.insert(static_cast<const DriverItem&>(*p).name8());
    }
    return names;
}

std::set<std::string> driverNames(const SchematicModel& model)
{
    std::set<std::string> names;
    for (const auto& p : model.parts) {
        if (p->kind == ItemKind::Driver)
            names.insert(static_cast<const DriverItem&>(*p).name8());
    }
    return names;
}

} // namespace qb
