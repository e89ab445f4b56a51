#pragma once

#include <functional>
#include <vector>

namespace qb {

class SchematicModel;
class Simulation;
struct Element;

// How the recalculation reports to whoever shows its results. Both may be empty.
struct RecalcHooks {
    // Repaint the result views; active false shows the inactive notice ("NETWORK INACTIVE").
    std::function<void(bool active, bool rebuild)> refreshViews;
    // Rebuild the polar map of plane 'H' or 'V' (called only when that map is shown).
    std::function<void(char plane)> buildMap;
};

// Turns the schematic and the driver data into every result the open views need. With
// rebuild the netlist is extracted anew into sim.netlist and linked (the schematic's wires must
// have been cleaned up first: cleanUpWires); without it the elements of sim.netlist are solved
// again with their current values. Never changes the schematic. 0, or -1 when the netlist
// check failed.
int recalculate(const SchematicModel& model, Simulation& sim, bool rebuild, const RecalcHooks& hooks = {});

// Checks the element list and links every driver to its curves. 0 or -1.
int checkNetlist(Simulation& sim, const std::vector<Element*>& elements);

// Links a driver element to its gain curve and to the measured and net responses of every
// angle of the plane's total angle list, creating the curves that are missing.
void linkDriverCurves(Simulation& sim, Element& driver, char plane);
// Links a driver element to its measured impedance ("name@Imp").
void linkDriverImpedance(Simulation& sim, Element& driver);

// Net responses and totals of one plane from the solved gains (called by the solver).
void sumResponses(Simulation& sim, char plane);

} // namespace qb
