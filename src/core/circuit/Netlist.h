#pragma once

#include "Connectivity.h"
#include "Element.h"
#include "ItemKind.h"

#include <map>
#include <memory>
#include <vector>

namespace qb {

class PartItem;
class SchematicModel;

// What the circuit code reads from a schematic: computed beside it, never written into it.
struct Netlist {
    // One element per resistor, capacitor, inductor and driver, in part order.
    std::vector<std::unique_ptr<Element>> elements;
    // Every connected grid point, its connections and its node: 0 ground, 1 the driven source
    // terminal (or the lowest other net when there is no source), then 2 ... n-1.
    PointMap pointMap;
    // Points with more than two connections, in row-major order.
    std::vector<PointKey> junctions;
    // The element made from each part; the source makes none.
    std::map<const PartItem*, Element*> partElements;

    // Metres to the listener, 0 for the far field (the schematic's listeningDistance).
    double listeningDistance = 0.0;

    Element* elementOf(const PartItem& part);
    const Element* elementOf(const PartItem& part) const;
    std::vector<Element*> elementList() const;
};

// The netlist of a schematic whose wires have been cleaned up (cleanUpWires): nodes are joined
// along wires and numbered, one element per part that makes one.
Netlist extractNetlist(const SchematicModel& model);

// Fills an element description of part (type, name, polarity, values); false for kinds that
// make no element (the source).
bool describeElement(const PartItem& part, Element& e);

// The part's value texts as numbers: R in ohm, C in farad, L in henry. The part's texts are the
// one source of each value; this is where the numbers come from.
void setElementValues(Element& e, const PartItem& part);

// A value of part changed: writes its numbers into the element the netlist made from it, so
// that the network is solved again without a new netlist. False when it made none.
bool updateElementValues(Netlist& netlist, const PartItem& part);

// The main value of the element made from a part of the kind, in the part's unit
// (mainValueUnit), and the same written into the element.
double mainValue(const Element& e, ItemKind kind);
void setMainValue(Element& e, ItemKind kind, double value);

// The drivers' placements and the listening distance of the schematic into the netlist, so that
// a change of them is solved again without a new netlist.
void updatePlacements(Netlist& netlist, const SchematicModel& model);

} // namespace qb
