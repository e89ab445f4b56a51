/*
 * Hands ownership of new items to the model's lists and empties them again; adding leaves drawList
 * alone, so a new item is missing there until cleanUpWires() rebuilds it.
 */
#include "SchematicModel.h"

namespace qb {

SchematicModel::~SchematicModel() { clear(); }

void SchematicModel::clear()
{
    // The non-owning pointers go before the items they point to; revision is not reset.
    drawList.clear();
    junctions.clear();
    grounds.clear();
    wires.clear();
    parts.clear();
    labels.clear();
    listeningDistance = 0.0;
    optimise = OptimiseSetup();
}

PartItem* SchematicModel::addPart(std::unique_ptr<PartItem> part)
{
    // Taken before the move, which leaves part null.
    PartItem* p = part.get();
    labels.insert(p->label);
    parts.push_back(std::move(part));
    return p;
}

WireItem* SchematicModel::addWire(std::unique_ptr<WireItem> wire)
{
    WireItem* w = wire.get();
    wires.push_back(std::move(wire));
    return w;
}

GroundItem* SchematicModel::addGround(std::unique_ptr<GroundItem> ground)
{
    GroundItem* g = ground.get();
    grounds.push_back(std::move(ground));
    return g;
}

} // namespace qb
