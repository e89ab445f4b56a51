/*
 * Turns the parts and wires of a schematic into numbered nodes and circuit elements, and later
 * carries changed values and placements into those elements. extractNetlist fixes the order: the
 * point map comes first, numberNodes then merges its labels along the wires, and after that nodeAt
 * can read the nodes of a part's pins. Elements are found again by the address of their part, so
 * the update functions need the same part objects the netlist was made from.
 */
#include "Netlist.h"

#include "PartUnits.h"

#include "SchematicModel.h"

#include <algorithm>

namespace qb {

namespace {

// Propagates labels along wires and compacts them to 0 ... n-1.
void numberNodes(PointMap& map, const SchematicModel& m)
{
    // Endpoints of each wire, looked up once.
    std::vector<std::pair<PointInfo*, PointInfo*>> ends;
    ends.reserve(m.wires.size());
    for (const auto& w : m.wires) {
        int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
        w->pinAt(0, r0, c0);
        w->pinAt(1, r1, c1);
        ends.emplace_back(&map[pointKey(r0, c0)], &map[pointKey(r1, c1)]);
    }
    // Both ends of a wire take the lower label, until a pass changes nothing. Labels can only
    // fall, so this ends. With points labelled 5, 7, 3 in a chain, the first pass gives 5, 3, 3
    // and the second 3, 3, 3.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& [pa, pb] : ends) {
            if (pa->node != pb->node) {
                pa->node = pb->node = std::min(pa->node, pb->node);
                changed = true;
            }
        }
    }
    std::vector<int> labels;
    labels.reserve(map.size());
    for (const auto& [key, info] : map)
        labels.push_back(info.node);
    std::sort(labels.begin(), labels.end());
    // A node's final number is the position of its label among the distinct ones, so their order
    // is kept: labels 0, 3, 3, 7 become 0, 1, 1, 2.
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    for (auto& [key, info] : map)
        info.node = static_cast<int>(std::lower_bound(labels.begin(), labels.end(), info.node) - labels.begin());
}

int nodeAt(const PointMap& map, const PartItem& part, int pin)
{
    int r = 0;
    int c = 0;
    part.pinAt(pin, r, c);
    return map.at(pointKey(r, c)).node;
}

} // namespace

Element* Netlist::elementOf(const PartItem& part)
{
    const auto it = partElements.find(&part);
    return it == partElements.end() ? nullptr : it->second;
}

const Element* Netlist::elementOf(const PartItem& part) const
{
    const auto it = partElements.find(&part);
    return it == partElements.end() ? nullptr : it->second;
}

std::vector<Element*> Netlist::elementList() const
{
    std::vector<Element*> list;
    list.reserve(elements.size());
    for (const auto& e : elements)
        list.push_back(e.get());
    return list;
}

Netlist extractNetlist(const SchematicModel& model)
{
    Netlist n;
    n.pointMap = buildPointMap(model);
    numberNodes(n.pointMap, model);
    for (const auto& [key, info] : n.pointMap)
        if (info.connections > 2)
            n.junctions.push_back(key);
    for (const auto& part : model.parts) {
        auto e = std::make_unique<Element>();
        if (!describeElement(*part, *e))
            continue;
        e->nodeA = nodeAt(n.pointMap, *part, 0);
        e->nodeB = nodeAt(n.pointMap, *part, 1);
        // The raw pointer must be taken before the move below empties e. It stays good as the
        // vector grows, because the element itself is on the heap.
        n.partElements[part.get()] = e.get();
        n.elements.push_back(std::move(e));
    }
    n.listeningDistance = model.listeningDistance;
    return n;
}

// The nodes are left to the caller. A driver returns early, so its R, C and L are not touched
// here.
bool describeElement(const PartItem& part, Element& e)
{
    switch (part.kind) {
    case ItemKind::Resistor: e.type = ElementType::Resistor; break;
    case ItemKind::Capacitor: e.type = ElementType::Capacitor; break;
    case ItemKind::Inductor: e.type = ElementType::Inductor; break;
    case ItemKind::Driver:
        e.type = ElementType::Driver;
        e.name = static_cast<const DriverItem&>(part).name8();
        e.polarity = static_cast<const DriverItem&>(part).polarity;
        e.placement = static_cast<const DriverItem&>(part).placement;
        return true;
    default: return false;
    }
    e.name = part.label.toLatin1().toStdString();
    setElementValues(e, part);
    return true;
}

// Writes all three numbers whatever the kind, which is how an inductor also gets its series
// resistance in R.
void setElementValues(Element& e, const PartItem& part)
{
    e.R = valueNumber(part.resistance);
    e.C = valueNumber(part.capacitance) * mainValueUnit(ItemKind::Capacitor).toSi;
    e.L = valueNumber(part.inductance) * mainValueUnit(ItemKind::Inductor).toSi;
}

double mainValue(const Element& e, ItemKind kind)
{
    const double fromSi = mainValueUnit(kind).fromSi;
    switch (kind) {
    case ItemKind::Capacitor: return e.C * fromSi;
    case ItemKind::Inductor: return e.L * fromSi;
    default: return e.R;
    }
}

// Changes one field: setting an inductor's L leaves its R alone. With a toSi of 1e-6, a capacitor
// value of 4.7 is stored as 4.7e-6, and mainValue scales it back.
void setMainValue(Element& e, ItemKind kind, double value)
{
    const double toSi = mainValueUnit(kind).toSi;
    switch (kind) {
    case ItemKind::Capacitor: e.C = value * toSi; break;
    case ItemKind::Inductor: e.L = value * toSi; break;
    default: e.R = value; break;
    }
}

bool updateElementValues(Netlist& netlist, const PartItem& part)
{
    Element* e = netlist.elementOf(part);
    if (!e)
        return false;
    setElementValues(*e, part);
    return true;
}

void updatePlacements(Netlist& netlist, const SchematicModel& model)
{
    netlist.listeningDistance = model.listeningDistance;
    for (const auto& part : model.parts) {
        if (part->kind != ItemKind::Driver)
            continue;
        // A driver that has no element in this netlist is skipped, so a part added since
        // extraction does no harm but needs a new netlist to count.
        if (Element* e = netlist.elementOf(*part))
            e->placement = static_cast<const DriverItem&>(*part).placement;
    }
}

} // namespace qb
