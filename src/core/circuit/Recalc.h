#pragma once

#include "Problem.h"
#include "RecalcRequest.h"

#include <functional>
#include <vector>

namespace qb {

class SchematicModel;
class Simulation;
class Workers;
struct Element;

// How the recalculation reports to whoever shows its results. Both may be empty.
struct RecalcHooks {
    // Repaint the result views; active false shows the inactive notice ("NETWORK INACTIVE").
    std::function<void(bool active, bool rebuild)> refreshViews;
    // The polar map of the plane must be made again (called only when the request asks for
    // it): the views build it where they paint it.
    std::function<void(Plane plane)> markMapStale;
};

// Turns the schematic and the driver data into the gains, the input impedance and whatever
// else the request asks for. With rebuild the netlist is extracted anew into sim.netlist and
// linked (the schematic's wires must have been cleaned up first: cleanUpWires); without it the
// elements of sim.netlist are solved again with their current values. Never changes the
// schematic. The problems are those of the netlist check and of the solve: on an error the
// network is inactive (its reason in solver.inactiveReason) and the stores keep their earlier
// results.
Result<> recalculate(const SchematicModel& model, Simulation& sim, bool rebuild, const RecalcRequest& request,
                     const RecalcHooks& hooks = {});

// Checks the element list and links every driver to its curves. On failure the check's error,
// and the network is inactive.
Result<> checkNetlist(Simulation& sim, const std::vector<Element*>& elements);

// Links a driver element to its gain curve and to the measured and net responses of every
// angle of the plane's total angle list, creating the curves that are missing.
void linkDriverCurves(Simulation& sim, Element& driver, Plane plane);
// Links a driver element to its measured impedance ("name@Imp").
void linkDriverImpedance(Simulation& sim, Element& driver);

// Net responses and totals of the planes from the solved gains. On several threads each sums
// a run of a plane's angles, with the same results.
void sumResponses(Simulation& sim, const std::vector<Plane>& planes, Workers* workers = nullptr);

} // namespace qb
