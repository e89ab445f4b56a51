#pragma once

#include "Problem.h"

namespace qb {

class Simulation;

// Most members a parallel group takes in one step; more elements on the same node pair are
// grouped again with that group.
constexpr int MaxParallelMembers = 8;

// Shrinks solver.currentNetlist (validated and renumbered: nodeA < nodeB) by replacing passive
// elements that share both nodes with parallel groups and runs through nodes that join exactly
// two elements with series groups; drivers are never merged, nodes 0 and 1 never disappear.
// A series run becomes one group however long it is. The groups are owned by solver.groups
// (those of the previous reduction are deleted first); their members stay the netlist's own
// records, so value changes reach them. Fills solver.solverElements with the reduced list; the
// value is its length. When the reduced list fails the netlist check the result holds the
// check's error and "Invalid result nodes!" (solverElements is then empty). Node numbers of
// the netlist's records are left as they are.
Result<int> reduceCircuit(Simulation& sim);

} // namespace qb
