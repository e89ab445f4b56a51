#include "SchematicModel.h"

namespace qb {

SchematicModel::~SchematicModel()
{
    clear();
}

void SchematicModel::clear()
{
    drawList.clear();
    junctions.clear();
    grounds.clear();
    wires.clear();
    parts.clear();
    labels.clear();
}

CanvasPart* SchematicModel::addPart(std::unique_ptr<CanvasPart> part)
{
    CanvasPart* p = part.get();
    labels.insert(p->label);
    parts.push_back(std::move(part));
    return p;
}

CanvasWire* SchematicModel::addWire(std::unique_ptr<CanvasWire> wire)
{
    CanvasWire* w = wire.get();
    wires.push_back(std::move(wire));
    return w;
}

CanvasGround* SchematicModel::addGround(std::unique_ptr<CanvasGround> ground)
{
    CanvasGround* g = ground.get();
    grounds.push_back(std::move(ground));
    return g;
}

} // namespace qb
