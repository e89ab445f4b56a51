/*
 * Loads a project into the simulation, solves it once and leaves a PartFit over both for tests to
 * drive.
 */
#include "ExampleFit.h"

#include "ProjectFile.h"
#include "Recalc.h"

namespace qb {
namespace test {

namespace {

SimSettings gridOf(int points)
{
    SimSettings s;
    s.freqPoints = points;
    return s;
}

} // namespace

ExampleFit::ExampleFit(const QString& project, int points)
    : sim(gridOf(points))
{
    sim.ensureTotals();
    m_fit = std::make_unique<PartFit>(model, sim);
    const Result<LoadReport> loaded = loadProject(model, sim, project);
    // Stops at the first failure: a load with problems is not recalculated.
    m_ok = loaded.ok() && loaded.problems.empty() && recalculate(model, sim, true, PartFit::defaultRequest()).ok()
        && sim.solver.networkActive;
}

} // namespace test
} // namespace qb
