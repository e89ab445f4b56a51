#pragma once

#include "Optimiser.h"
#include "RecalcRequest.h"
#include "OptimiserCost.h"
#include "Simulation.h"
#include "SchematicModel.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace qb {

class PartItem;
struct Element;

namespace test {

// A bundled example loaded with its horizontal responses, and part values of it fitted to
// targets on its result curves: values are set on the element records and the network is
// solved again without rebuilding, as a value tweak does.
class ExampleFit {
public:
    // Loads the project (data paths relative to it) with a grid of `points` points.
    ExampleFit(const QString& project, int points);
    ExampleFit(const ExampleFit&) = delete;
    ExampleFit& operator=(const ExampleFit&) = delete;

    // Loaded without a problem into an active network.
    bool ok() const { return m_ok; }

    // The resistor, capacitor or inductor with this label, or nullptr.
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
    // The current values of the chosen parts.
    std::vector<double> values() const;
    // Sets the chosen parts' values.
    void setValues(const std::vector<double>& values);

    Simulation sim;
    SchematicModel model;

private:
    bool residuals(const std::vector<double>& values, std::vector<double>& out);

    bool m_ok = false;
    RecalcRequest m_request; // the horizontal sums and the impedance: what targets read
    std::vector<const PartItem*> m_parts;
    std::vector<std::string> m_keys;
    TargetCost m_cost;
    LeastSquaresProblem m_problem;
    std::vector<std::vector<double>> m_levels;
    std::vector<double> m_impedance;
};

} // namespace test
} // namespace qb
