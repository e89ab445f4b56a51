/*
 * Evaluates trial part values for the optimiser: it writes them to the netlist's elements, solves
 * the network again and turns the resulting curves into residuals. A setUp that returned true must
 * come before the problem is used, and the curves it names must already exist from an earlier
 * solve. Every evaluation changes the shared simulation, which keeps the last values tried.
 */
#include "PartFit.h"

#include "Netlist.h"
#include "Recalc.h"
#include "SchematicItems.h"
#include "SchematicModel.h"
#include "Simulation.h"

#include <cmath>
#include <utility>

namespace qb {

PartFit::PartFit(const SchematicModel& model, Simulation& sim, const RecalcRequest& request)
    : m_model(model)
    , m_sim(sim)
    , m_request(request)
{ }

const PartItem* PartFit::part(const QString& label) const
{
    for (const auto& p : m_model.parts) {
        // The first tweakable part with the label decides: if the netlist has no element for it,
        // the search ends there.
        if (p->label == label && isTweakable(p->kind))
            return m_sim.netlist.elementOf(*p) ? p.get() : nullptr;
    }
    return nullptr;
}

// The element is not checked for null, so pass only parts that part() has returned.
double PartFit::value(const PartItem& part) const { return mainValue(*m_sim.netlist.elementOf(part), part.kind); }

void PartFit::setValue(const PartItem& part, double value)
{
    setMainValue(*m_sim.netlist.elementOf(part), part.kind, value);
}

// The false means no rebuild, which would extract the netlist from the model again and lose the
// values set on its elements. An empty netlist returns without an error, hence the second test.
bool PartFit::solve() { return recalculate(m_model, m_sim, false, m_request).ok() && m_sim.solver.networkActive; }

std::vector<double> PartFit::levels(const std::string& key) const
{
    const ResponseCurve* c = m_sim.resultStore.find(key);
    if (!c || !c->valid)
        return {};
    std::vector<double> out(c->values.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        // std::norm is the squared magnitude, hence 10 and not 20: a magnitude of 0.1 gives -20
        // dB. The limit 1e-20 is itself -200 dB, so the level has no jump there.
        const double p2 = std::norm(c->values[i]);
        out[i] = m_sim.SPLref() + (p2 < 1e-20 ? -200.0 : 10.0 * std::log10(p2));
    }
    return out;
}

bool PartFit::setUp(const QStringList& labels, std::vector<OptimiserVariable> bounds, std::vector<std::string> keys,
                    TargetCost cost)
{
    // A false return can leave the members partly replaced.
    m_parts.clear();
    for (const QString& label : labels) {
        const PartItem* p = part(label);
        if (!p)
            return false;
        m_parts.push_back(p);
    }
    for (const std::string& key : keys) {
        // A missing or invalid curve comes back empty and fails this comparison.
        if (levels(key).size() != m_sim.gridSize())
            return false;
    }
    m_keys = std::move(keys);
    m_cost = std::move(cost);
    m_levels.assign(m_keys.size(), std::vector<double>());
    m_problem.variables = std::move(bounds);
    m_problem.residualCount = m_cost.residualCount();
    // Captures this object, so the problem must not outlive it.
    m_problem.residuals = [this](const std::vector<double>& v, std::vector<double>& r) { return residuals(v, r); };
    return m_problem.variables.size() == m_parts.size() && m_cost.targetCount() == m_keys.size();
}

std::vector<double> PartFit::values() const
{
    std::vector<double> v;
    for (const PartItem* p : m_parts)
        v.push_back(value(*p));
    return v;
}

void PartFit::setValues(const std::vector<double>& values)
{
    for (std::size_t j = 0; j < m_parts.size(); ++j)
        setValue(*m_parts[j], values[j]);
}

bool PartFit::residuals(const std::vector<double>& values, std::vector<double>& out)
{
    setValues(values);
    if (!solve())
        return false;
    std::vector<const double*> levelPointers;
    for (std::size_t t = 0; t < m_keys.size(); ++t) {
        // Kept in a member so that the pointers collected here stay good until the cost has read
        // them; m_levels itself is not resized in this loop.
        m_levels[t] = levels(m_keys[t]);
        if (m_levels[t].size() != m_sim.gridSize())
            return false;
        levelPointers.push_back(m_levels[t].data());
    }
    const double* impedance = nullptr;
    if (m_cost.floor().active()) {
        // Before `::` the name means the namespace, not the member function keys().
        const ResponseCurve* z = m_sim.impedanceStore.find(keys::inputImpedance());
        if (!z || z->values.size() != m_sim.gridSize())
            return false;
        m_impedance.resize(z->values.size());
        for (std::size_t i = 0; i < m_impedance.size(); ++i)
            m_impedance[i] = std::abs(z->values[i]);
        impedance = m_impedance.data();
    }
    // `out` must already have room for residualCount() values, as it is written through its
    // pointer and not resized.
    m_cost.residuals(levelPointers, impedance, out.data());
    return true;
}

} // namespace qb
