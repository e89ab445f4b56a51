// Fidelity of the solver against ngspice: the same networks, the same frequencies, every
// driver's voltage and the input impedance within 1e-6 relative. ngspice missing is a failure
// unless QB_NO_NGSPICE is set.

#include "Simulation.h"
#include "Solver.h"
#include "ComplexNear.h"
#include "Spice.h"
#include "TestCircuit.h"

#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace qb;
using qb::test::complexNear;
using qb::test::TestCircuit;

namespace {

// 100 points per decade over three decades: ngspice's sweep is our grid point for point.
const qb::test::SpiceSweep Sweep{100, 20.0, 20000.0};

SimSettings spiceGrid()
{
    SimSettings s;
    s.freq0 = Sweep.f0;
    s.freq1 = Sweep.f1;
    s.freqPoints = 3 * Sweep.pointsPerDecade + 1;
    return s;
}

constexpr double Tolerance = 1e-6;
constexpr double Floor = 1e-9; // volts or ohms: for values that are (near) zero

class SpiceFidelity : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("QB_NO_NGSPICE"))
            GTEST_SKIP() << "QB_NO_NGSPICE is set";
        ASSERT_FALSE(qb::test::ngspiceProgram().isEmpty()) << "ngspice is not on PATH (set QB_NO_NGSPICE to skip)";
    }

    // Runs ngspice on the circuit once, then solves it with reduction off and on and
    // compares. tieOhm: see spiceDeck().
    void compareWithSpice(TestCircuit& c, const std::string& what, double tieOhm = 0.0)
    {
        SCOPED_TRACE(what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const qb::test::SpiceRun run = qb::test::runNgspice(c, dir.path(), Sweep, tieOhm);
        ASSERT_TRUE(run.error.isEmpty()) << run.error.toStdString();
        const Simulation& solved = c.sim();
        ASSERT_EQ(run.frequencies.size(), solved.gridSize());
        for (std::size_t i = 0; i < solved.gridSize(); ++i)
            ASSERT_NEAR(run.frequencies[i] / solved.grid()[i], 1.0, 1e-9) << "point " << i;

        for (bool optimize : {false, true}) {
            ASSERT_TRUE(c.solve(optimize).ok());
            for (const TestCircuit::Part& p : c.parts()) {
                if (p.element->type != ElementType::Driver)
                    continue;
                // The gain runs from the lower node number to the higher.
                const int lo = std::min(p.a, p.b);
                const int hi = std::max(p.a, p.b);
                for (std::size_t i = 0; i < solved.gridSize(); ++i) {
                    const Complex spice = run.voltage(hi, i) - run.voltage(lo, i);
                    ASSERT_TRUE(complexNear(c.gain(p.element->name, i), spice, Tolerance, Floor))
                        << "driver " << p.element->name << " at " << solved.grid()[i] << " Hz, reduction " << optimize;
                }
            }
            for (std::size_t i = 0; i < solved.gridSize(); ++i) {
                const Complex current = -run.sourceCurrent[i]; // ngspice counts it into the source
                const Complex spice = current == Complex() ? Complex(OpenInputImpedance, 0.0) : 1.0 / current;
                ASSERT_TRUE(complexNear(c.inputImpedance(i), spice, Tolerance, Floor))
                    << "input impedance at " << solved.grid()[i] << " Hz, reduction " << optimize;
            }
        }
    }

    Simulation sim{spiceGrid()};
    TestCircuit circuit{sim};
};

} // namespace

TEST_F(SpiceFidelity, StockFiltersIntoADriver)
{
    for (bool lowPass : {true, false}) {
        for (int order = 1; order <= 4; ++order) {
            Simulation local(spiceGrid());
            TestCircuit c(local);
            const int out = qb::test::stockFilter(c, lowPass, order, 8.0, 2500.0, 1);
            c.driver("D", out, 0, lowPass ? qb::test::DriverModel() : qb::test::tweeterModel());
            compareWithSpice(c, std::string(lowPass ? "low" : "high") + "-pass of order " + std::to_string(order));
        }
    }
}

TEST_F(SpiceFidelity, ThreeWay)
{
    qb::test::threeWay(circuit);
    compareWithSpice(circuit, "three-way");
}

TEST_F(SpiceFidelity, SeriesAndParallelGroups)
{
    // Ten resistors on one pair, a run of ten mixed parts, a series-RLC notch across a
    // driver, parallel capacitors: the reduction makes groups of groups here.
    for (int k = 0; k < 10; ++k)
        circuit.resistor(1, 2, 20.0 + k);
    int node = 2;
    for (int k = 0; k < 10; ++k) {
        const int next = circuit.newNode();
        if (k % 3 == 0)
            circuit.inductor(node, next, 0.2e-3 * (k + 1), 0.05 * k);
        else if (k % 3 == 1)
            circuit.capacitor(node, next, 30e-6 * k);
        else
            circuit.resistor(node, next, 0.3 * k);
        node = next;
    }
    circuit.driver("A", node, 0);
    const int n1 = circuit.newNode(), n2 = circuit.newNode();
    circuit.resistor(node, n1, 3.3);
    circuit.inductor(n1, n2, 1.2e-3, 0.2);
    circuit.capacitor(n2, 0, 22e-6);
    const int t = circuit.newNode();
    circuit.capacitor(2, t, 4.7e-6);
    circuit.capacitor(t, 2, 3.3e-6);
    circuit.capacitor(2, t, 1.0e-6);
    circuit.inductor(t, 0, 0.3e-3, 0.1);
    circuit.driver("B", t, 0, qb::test::tweeterModel());
    compareWithSpice(circuit, "groups");
}

TEST_F(SpiceFidelity, FloatingPart)
{
    const int out = qb::test::stockFilter(circuit, true, 2, 8.0, 800.0, 1);
    circuit.driver("W", out, 0);
    const int f1 = circuit.newNode(), f2 = circuit.newNode(), g = circuit.newNode();
    circuit.driver("F", f1, f2, qb::test::tweeterModel());
    circuit.resistor(f2, f1, 6.8);
    circuit.capacitor(f1, f2, 2.2e-6);
    circuit.driver("G", g, 0, qb::test::midrangeModel());
    circuit.inductor(0, g, 1e-3, 0.3);
    // Without a path to ground ngspice has no operating point: tie every node.
    compareWithSpice(circuit, "floating part", 1e12);
}

TEST_F(SpiceFidelity, ZeroOhmParts)
{
    const int a = circuit.newNode(), b = circuit.newNode(), c = circuit.newNode(), d = circuit.newNode();
    circuit.resistor(1, a, 0.0);
    circuit.inductor(a, b, 1.5e-3, 0.3);
    circuit.capacitor(b, 0, 10e-6);
    circuit.inductor(b, c, 0.0, 0.0);
    circuit.driver("W", c, 0);
    circuit.capacitor(1, d, 6.8e-6);
    circuit.resistor(d, 0, 0.0); // shorts the tweeter
    circuit.driver("T", d, 0, qb::test::tweeterModel());
    circuit.resistor(a, 0, 12.0);
    compareWithSpice(circuit, "zero-ohm parts");
}

TEST_F(SpiceFidelity, RandomNetworks)
{
    for (std::uint32_t seed = 11; seed <= 16; ++seed) {
        Simulation local(spiceGrid());
        TestCircuit c(local);
        qb::test::randomNetwork(c, seed, 6 + static_cast<int>(seed % 5));
        compareWithSpice(c, "random network " + std::to_string(seed), 1e12);
    }
}
