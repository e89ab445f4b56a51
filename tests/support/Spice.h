#pragma once

#include "ResponseStore.h"

#include <QString>
#include <vector>

namespace qb {
namespace test {

class TestCircuit;

// A logarithmic AC sweep as ngspice's ".ac dec" makes it; with f1 / f0 = 10^decades it has
// pointsPerDecade * decades + 1 points, the same as a grid of that size from f0 to f1.
struct SpiceSweep {
    int pointsPerDecade = 100;
    double f0 = 20.0;
    double f1 = 20000.0;
};

// What one ngspice run gave: per sweep point, every node's voltage and the current that the
// 1 V source on node 1 delivers into the circuit.
struct SpiceRun {
    QString error; // empty when the run and the parse succeeded
    std::vector<double> frequencies;
    std::vector<std::vector<Complex>> nodeVoltages; // [node as added][point]; node 0 holds zeros
    std::vector<Complex> sourceCurrent;

    Complex voltage(int node, std::size_t i) const { return nodeVoltages.at(node).at(i); }
};

// The circuit as a SPICE deck: a 1 V AC source on node 1, drivers as subcircuits of their
// lumped models, inductors as L in series with their DC resistance, shorts as 0 V sources,
// capacitors of 0 F left out; with tieOhm > 0 a resistor of that value from every node to
// ground (a part with no path to ground otherwise has no DC operating point). The control
// block runs the sweep and writes every node voltage and the source current into dataFile.
QString spiceDeck(const TestCircuit& c, const SpiceSweep& sweep, const QString& dataFile, double tieOhm = 0.0);

// The ngspice program on PATH; empty when there is none.
QString ngspiceProgram();

// Writes the deck into dir, runs "ngspice -b" on it and reads the data file.
SpiceRun runNgspice(const TestCircuit& c, const QString& dir, const SpiceSweep& sweep, double tieOhm = 0.0);

} // namespace test
} // namespace qb
