/*
 * Keeps the curve stores in step with the plane's angles and the frequency grid. New angle sets
 * pass from setTotalAngles through ensureTotals to ensureTotalsFor, which drops outdated totals,
 * creates missing ones and places each on the polar map. Clearing the stores can run the same path
 * again with the angle sets still held here.
 */
#include "Simulation.h"

#include <algorithm>
#include <cstdlib>

namespace qb {

// Uses the settings as given: adjust() is not called here, so its limits must have been applied
// before.
Simulation::Simulation(const SimSettings& settings)
    : m_settings(settings)
    , m_grid(settings.freq0, settings.freq1, settings.freqPoints)
{ }

void Simulation::setTotalAngles(const AngleSet& h, const AngleSet& v)
{
    totalAnglesH = h;
    totalAnglesV = v;
    ensureTotals();
}

// The input impedance is zeroed and marked invalid on every call, while totals whose angle remains
// keep their values.
void Simulation::ensureTotals()
{
    ResponseCurve& imp = impedanceStore.curve(keys::inputImpedance());
    imp.kind = CurveKind::TotalImpedance;
    imp.values.assign(m_grid.size(), Complex());
    imp.valid = false;
    imp.lineWidth = 2;
    imp.name = QStringLiteral("Total");

    ensureTotalsFor(Plane::H, totalAnglesH);
    ensureTotalsFor(Plane::V, totalAnglesV);
}

void Simulation::ensureTotalsFor(Plane plane, const AngleSet& set)
{
    const CurveKind kind = plane == Plane::H ? CurveKind::TotalH : CurveKind::TotalV;
    // Totals of angles that no driver has any more go: they would show and export what was
    // summed before.
    std::vector<std::string> gone;
    // With an empty label the key is just the part shared by the plane's totals, so cutting it off
    // a key leaves the angle label.
    const std::string prefix = keys::total(plane, std::string());
    resultStore.forPrefix(prefix, [&](const std::string& key, const ResponseCurve& c) {
        if (c.kind == kind
            && std::find(set.labels.begin(), set.labels.end(), key.substr(prefix.size())) == set.labels.end())
            gone.push_back(key);
    });
    // Erased only after the walk, which would otherwise lose entries under its feet.
    for (const std::string& key : gone)
        resultStore.erase(key);

    const int rows = m_settings.polarMapAnglePoints;
    for (std::size_t k = 0; k < set.labels.size(); ++k) {
        const std::string key = keys::total(plane, set.labels[k]);
        // Asked before curve(), which creates a missing entry.
        const bool made = resultStore.contains(key);
        ResponseCurve& c = resultStore.curve(key);
        if (!made) {
            c.kind = kind;
            c.values.assign(m_grid.size(), Complex());
            c.valid = false;
            c.plane = plane;
            c.lineWidth = 2;
            c.name = QStringLiteral("Total");
        }
        // Where the angle stands among the others, which may have changed.
        const double angle = std::strtod(set.labels[k].c_str(), nullptr);
        // A plane with a single angle has no range: its only total is row 0.
        c.polarRow = set.range > 0.0 ? static_cast<int>((angle - set.minimum) / set.range * (rows - 1)) : 0;
        // Counts from 1, unlike polarRow.
        c.angleIndex = static_cast<int>(k) + 1;
    }
}

// Without recreateTotals even the input impedance curve is absent until ensureTotals runs.
void Simulation::clearAllStores(bool recreateTotals)
{
    measurementStore.clear();
    resultStore.clear();
    impedanceStore.clear();
    solver.currentNetlist.clear();
    netlist = Netlist();
    solver.hasNetlist = false;
    solver.networkActive = false;
    solver.inactiveReason.clear();
    solver.netlistChanged = true;
    if (recreateTotals)
        ensureTotals();
}

namespace {

void removePrefix(ResponseStore& store, const std::string& prefix)
{
    std::vector<std::string> keys;
    store.forPrefix(prefix, [&keys](const std::string& key, ResponseCurve&) { keys.push_back(key); });
    for (const std::string& key : keys)
        store.erase(key);
}

} // namespace

void removeDriverCurves(Simulation& sim, const std::string& name)
{
    // The '@' ends the name, so removing "W1" leaves the curves of "W10" alone.
    const std::string prefix = name + '@';
    removePrefix(sim.measurementStore, prefix);
    removePrefix(sim.resultStore, prefix);
    removePrefix(sim.impedanceStore, prefix);
}

} // namespace qb
