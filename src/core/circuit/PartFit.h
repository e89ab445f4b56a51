#pragma once

// Part values of a loaded project fitted to targets on its result curves: the optimiser's
// problem over a schematic and its simulation. Values are set on the elements the netlist made
// from the parts and the network is solved again without a rebuild, as a value tweak does; the
// parts' value texts are not touched (the caller applies the result).

#include "Optimiser.h"
#include "OptimiserCost.h"
#include "RecalcRequest.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace qb {

class PartItem;
class SchematicModel;
class Simulation;

class PartFit {
public:
    // `sim` holds the netlist of `model` (recalculated with a rebuild); both outlive this object.
    // `request`: what the targets read (the horizontal sums and the impedance by default).
    PartFit(const SchematicModel& model, Simulation& sim, const RecalcRequest& request = defaultRequest());
    PartFit(const PartFit&) = delete;
    PartFit& operator=(const PartFit&) = delete;

    static RecalcRequest defaultRequest()
    {
        RecalcRequest r;
        r.sumH = true;
        r.impedance = true;
        return r;
    }

    // The resistor, capacitor or inductor with this label that the netlist holds, or nullptr.
    const PartItem* part(const QString& label) const;
    // A part's value in its units: ohm, uF or mH (an inductor's inductance; its DC resistance
    // stays), read from and written to the element the netlist made from it.
    double value(const PartItem& part) const;
    void setValue(const PartItem& part, double value);

    // Solves again with the current values; false for an inactive network.
    bool solve();
    // The level in dB of a result curve at every grid point ("@H0", "W@NetResp@H0"), 200 dB
    // below the reference where it is silent; empty when there is no such curve.
    std::vector<double> levels(const std::string& key) const;

    // Chooses the parts varied (with their bounds) and the curve of each target of `cost`.
    // Returns false when a label or a key is unknown.
    bool setUp(const QStringList& labels, std::vector<OptimiserVariable> bounds, std::vector<std::string> keys,
               TargetCost cost);
    // The problem over the chosen parts; valid while this object lives.
    const LeastSquaresProblem& problem() const { return m_problem; }
    const std::vector<const PartItem*>& parts() const { return m_parts; }
    const std::vector<std::string>& keys() const { return m_keys; }
    const TargetCost& cost() const { return m_cost; }
    // The current values of the chosen parts.
    std::vector<double> values() const;
    // Sets the chosen parts' values.
    void setValues(const std::vector<double>& values);

    const Simulation& simulation() const { return m_sim; }

private:
    bool residuals(const std::vector<double>& values, std::vector<double>& out);

    const SchematicModel& m_model;
    Simulation& m_sim;
    RecalcRequest m_request;
    std::vector<const PartItem*> m_parts;
    std::vector<std::string> m_keys;
    TargetCost m_cost;
    LeastSquaresProblem m_problem;
    std::vector<std::vector<double>> m_levels;
    std::vector<double> m_impedance;
};

} // namespace qb
