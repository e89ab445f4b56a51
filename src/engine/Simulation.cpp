/*
 * Sets up the curves that a simulation fills: the total impedance and one total for each angle
 * label of planes H and V, sized to the frequency grid. New curves start zeroed and invalid. The
 * angle sets are kept, so clearing the stores can recreate the totals.
 */
#include "Simulation.h"

#include <cstdlib>

namespace qb {

Simulation::Simulation(const SimSettings& settings)
    : m_settings(settings)
    , m_grid(settings.freq0, settings.freq1, settings.freqPoints)
{
}

void Simulation::setTotalAngles(const AngleSet& h, const AngleSet& v)
{
    totalAnglesH = h;
    totalAnglesV = v;
    ensureTotals();
}

void Simulation::ensureTotals()
{
    ResponseCurve& imp = impedanceStore.curve(keys::inputImpedance());
    imp.kind = KindTotalImpedance;
    imp.values.assign(m_grid.size(), Complex());
    imp.valid = false;
    imp.lineWidth = 2;
    imp.name = QStringLiteral("Total");

    ensureTotalsFor('H', totalAnglesH);
    ensureTotalsFor('V', totalAnglesV);
}

void Simulation::ensureTotalsFor(char plane, const AngleSet& set)
{
    const int rows = m_settings.polarMapAnglePoints;
    for (std::size_t k = 0; k < set.labels.size(); ++k) {
        const std::string key = keys::total(plane, set.labels[k]);
        // An existing total keeps its values and row; only missing keys get a new curve.
        if (resultStore.contains(key))
            continue;
        ResponseCurve& c = resultStore.curve(key);
        c.kind = plane == 'H' ? KindTotalH : KindTotalV;
        c.values.assign(m_grid.size(), Complex());
        c.valid = false;
        // With minimum -90, range 180 and 5 rows, label "30" gives 120 / 180 * 4 = 2.67, cut to
        // row 2, and "90" gives the last row, 4.
        const double angle = std::strtod(set.labels[k].c_str(), nullptr);
        // A plane with a single angle has no range: its only total is row 0.
        c.polarRow = set.range > 0.0 ? static_cast<int>((angle - set.minimum) / set.range * (rows - 1)) : 0;
        c.plane = plane;
        c.angleIndex = static_cast<int>(k) + 1;
        c.lineWidth = 2;
        c.name = QStringLiteral("Total");
    }
}

void Simulation::clearAllStores(bool recreateTotals)
{
    measurementStore.clear();
    resultStore.clear();
    impedanceStore.clear();
    // The solver forgets its netlist too, and the changed flag stays set for the next run.
    solver.currentNetlist.clear();
    solver.hasNetlist = false;
    solver.networkActive = false;
    solver.inactiveReason.clear();
    solver.netlistChanged = true;
    if (recreateTotals)
        ensureTotals();
}

} // namespace qb
