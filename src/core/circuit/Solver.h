#pragma once

#include "Problem.h"
#include "RecalcRequest.h"
#include "ResponseStore.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace qb {

class Simulation;
class Workers;
struct Element;

// Input impedance written to "@imp" where no current at all flows from the source (nothing
// but open parts on node 1), in ohm: large, but finite like every value of every curve.
constexpr double OpenInputImpedance = 1e12;

// Checks an element list: some end on node 0 and some on node 1, no element with both ends
// on one node, every node above 1 reached by at least two ends. On failure the result holds
// one error ("Don't have source nodes!", "Same node number!" or "invalid nodes with count < 2!")
// and the list is left as it was. With `renumber`, node numbers become their ranks 0 .. n-1
// (0 and 1 keep theirs) and each element gets nodeA < nodeB. The value is n, the number of
// distinct nodes (0 on failure).
Result<int> validateNetlist(std::vector<Element*>& list, bool renumber);

// What a failed check of the schematic's elements (validateNetlist's reason) is about, for
// whoever mends it: the first part with both ends on one node, or with an end that leads
// nowhere, as "(R3: an end is connected to nothing)"; empty when none is found.
QString netlistCulprit(const std::vector<Element*>& list);

// Impedance in ohm of an element at grid index i, omega = 2 pi f in rad/s. A driver gives
// value i of its impCurve ((0, 0) when it has none there). A short gives exactly (0, 0); an
// element that conducts nothing (a capacitor of 0 F, a series group holding one, a parallel
// group of such parts only) gives a non-finite value.
Complex elementImpedance(const Element& e, std::size_t i, double omega);

// Solves the nodal equations of solver.solverElements at every grid frequency with 1 V on
// node 1 against node 0, writes each driver's gain V(nodeB) - V(nodeA) into its gainCurve and
// the input impedance into "@imp", then bumps their change counters and marks them valid.
// Shorts (Z == 0) join their nodes. A part of the network that conducting paths do not join to
// both node 1 and ground carries no current: its nodes sit at 1 V when it hangs from node 1
// alone, else at 0 V (also when it floats). A shorted source gives gains 0 and "@imp" 0. No
// value written is NaN or infinite. Allocates nothing per grid point. On several threads each
// solves a run of the grid, with the same results. A `live` solve (a drag's step) may follow
// the one element that moved since the last solve from a base kept for it (LiveBase), with
// values equal to rounding; any other solve gives the full solve's values to the bit.
// Returns why the solve cannot be trusted (a shorted source, digits lost to cancellation) at
// the first grid point where it cannot, or none.
struct SolveTrouble {
    enum class Kind { None, SourceShorted, AccuracyLost };
    Kind kind = Kind::None;
    std::size_t point = 0;
};
SolveTrouble nodalSolve(Simulation& sim, Workers* workers = nullptr, bool live = false);

// The solver entry. Without a current netlist does nothing and reports nothing. When the
// netlist changed: validates and renumbers it (on failure the check's error and "Invalid
// circuit!"), reduces it when OptimizeCircuit is on (falling back to the full netlist, with
// the reduction's problems as warnings), collects the drivers (a driver without an impedance
// curve covering the grid fails the solve). Then nodalSolve(), then `sum` for each plane the
// request sums (the recalculation passes its sumResponses; no summation when empty), and the
// network is active. On failure the network is inactive, solver.inactiveReason holds the
// first error's reason and the stores keep what they held.
Result<> solveCircuit(Simulation& sim, const RecalcRequest& request = {},
                      const std::function<void(Plane plane)>& sum = {});

// Frees the equation buffers (shut-down); the next solve allocates them again.
void releaseSolverBuffers(Simulation& sim);

// The first element whose value lies beyond what a part may take (partValueProblem): the
// error names it, its value and why.
Result<> checkElementValues(const std::vector<Element*>& elements);

} // namespace qb
