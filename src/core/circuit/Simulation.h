#pragma once

#include "Directivity.h"
#include "Element.h"
#include "FrequencyGrid.h"
#include "Netlist.h"
#include "Placement.h"
#include "ResponseStore.h"
#include "SimSettings.h"
#include "SolverWorkspace.h"
#include "SumPlan.h"

#include <QString>
#include <memory>
#include <vector>

namespace qb {

// The solver's state between recalculations. Element pointers refer to the elements of the
// simulation's netlist (or to the reduction's groups, which `groups` owns).
struct SolverState {
    // The element records of the last netlist that passed the check; empty when none.
    std::vector<Element*> currentNetlist;
    bool hasNetlist = false;
    bool netlistChanged = true;
    bool networkActive = false;
    // Why the network is inactive: the first error of the check or solve that failed last.
    // Empty while active, and when nothing was solved yet.
    QString inactiveReason;
    std::vector<Element*> solverElements;
    std::vector<Element*> solverDrivers;
    std::vector<std::unique_ptr<Element>> groups;
    SolverWorkspace work; // equation buffers, released by releaseSolverBuffers()
    // The same for the further runs of the grid when it is solved on several threads.
    std::vector<SolverWorkspace> partWork;
    // The solved elements' values at the last solve, and what a drag's steps follow.
    std::vector<std::uint64_t> lastValues;
    LiveBase live;
};

// Owner of one project's simulation state: the settings values, the grid, the three
// response stores, the total angle lists, the netlist and the solver state. What to compute is
// asked for in each recalculation (RecalcRequest); the simulation knows nothing of windows.
// Several independent instances may live in one process.
class Simulation {
public:
    explicit Simulation(const SimSettings& settings = SimSettings());
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    const SimSettings& settings() const { return m_settings; }
    const FrequencyGrid& grid() const { return m_grid; }
    std::size_t gridSize() const { return m_grid.size(); }
    double SPLref() const { return m_settings.splRef; }
    bool optimizeCircuit() const { return m_settings.optimizeCircuit; }
    void setOptimizeCircuit(bool on) { m_settings.optimizeCircuit = on; }
    int polarMapAnglePoints() const { return m_settings.polarMapAnglePoints; }

    // Copies the two angle sets into the total angle lists, then ensureTotals().
    void setTotalAngles(const AngleSet& h, const AngleSet& v);
    // Resets "@imp" to N zeros, invalid; creates any missing total curve.
    void ensureTotals();
    // Empties the three stores and their angle lists, drops the netlist, marks the network
    // inactive and the netlist changed; ensureTotals() when recreateTotals.
    void clearAllStores(bool recreateTotals);

    ResponseStore measurementStore;
    ResponseStore resultStore;
    ResponseStore impedanceStore;
    AngleSet totalAnglesH;
    AngleSet totalAnglesV;
    // The netlist of the last rebuild; its elements stay until the next one.
    Netlist netlist;
    SolverState solver;
    // The directivity curves of the totals, computed when a recalculation asks for them.
    Directivity directivity;
    // The placed drivers' factors of the last sums (see sumResponses).
    PlacementFactors placementFactors;
    // The last sums' plan of each plane (H, V).
    SumPlan sumPlans[2];

private:
    void ensureTotalsFor(Plane plane, const AngleSet& set);

    SimSettings m_settings;
    FrequencyGrid m_grid;
};

// Removes every curve of the driver called name ("name@..." keys) from the three stores.
void removeDriverCurves(Simulation& sim, const std::string& name);

} // namespace qb
