#pragma once

#include "Optimiser.h"
#include "OptimiserCost.h"
#include "PartFit.h"
#include "Simulation.h"
#include "SchematicModel.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qb {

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

    // The fitting problem over the loaded project (see PartFit.h).
    const PartItem* part(const QString& label) const { return m_fit->part(label); }
    double value(const PartItem& part) const { return m_fit->value(part); }
    void setValue(const PartItem& part, double value) { m_fit->setValue(part, value); }
    bool solve() { return m_fit->solve(); }
    std::vector<double> levels(const std::string& key) const { return m_fit->levels(key); }
    bool setUp(const QStringList& labels, std::vector<OptimiserVariable> bounds, std::vector<std::string> keys,
               TargetCost cost)
    {
        return m_fit->setUp(labels, std::move(bounds), std::move(keys), std::move(cost));
    }
    const LeastSquaresProblem& problem() const { return m_fit->problem(); }
    std::vector<double> values() const { return m_fit->values(); }
    void setValues(const std::vector<double>& values) { m_fit->setValues(values); }

    Simulation sim;
    SchematicModel model;

private:
    bool m_ok = false;
    std::unique_ptr<PartFit> m_fit;
};

} // namespace test
} // namespace qb
