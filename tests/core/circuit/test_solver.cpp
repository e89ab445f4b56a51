/*
 * Checks the solver from the impedance of a single part up to live drag steps. Expected values
 * come from closed formulas, a recursion or a second solve, and are compared within a tolerance,
 * or exactly where no rounding may enter. Tests with the bool parameter run with reduction on and
 * off. A test draws parts into TestCircuit, then solve(), or install() followed by solveCircuit(),
 * runs the solver, which writes gains and input impedance into the Simulation's stores and its
 * state into sim.solver. A part's record can be changed between solves without a new install.
 */
#include "Simulation.h"
#include "Solver.h"
#include "ComplexNear.h"
#include "TestCircuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace qb;
using qb::test::complexNear;
using qb::test::DriverModel;
using qb::test::TestCircuit;

namespace {

constexpr double TwoPi = 6.283185307179586;

SimSettings smallGrid()
{
    SimSettings s;
    // Tests below read fixed points up to index 50, so the grid must stay longer than that.
    s.freqPoints = 100;
    return s;
}

double omegaAt(const Simulation& sim, std::size_t i) { return TwoPi * sim.grid()[i]; }

// Every value of every result and impedance curve is finite.
void expectAllFinite(const Simulation& sim)
{
    for (const ResponseStore* store : {&sim.resultStore, &sim.impedanceStore}) {
        for (const auto& [key, curve] : store->curves()) {
            for (const Complex& v : curve.values)
                ASSERT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag())) << key;
        }
    }
}

// Takes R, C and L in this order, in ohms, farads and henries, so the capacitance stands before
// the inductance. Nodes are left unset, as the impedance of a part does not depend on them.
Element makeElement(ElementType type, double r, double c, double l)
{
    Element e;
    e.type = type;
    e.R = r;
    e.C = c;
    e.L = l;
    return e;
}

} // namespace

TEST(ElementImpedance, PartModels)
{
    // At 1 kHz, w is about 6283 per second: 1 mH gives 6.28 ohm of reactance and 10 uF about -15.9
    // ohm.
    const double w = TwoPi * 1000.0;
    struct Case {
        const char* what;
        Element e;
        Complex z;
    } cases[] = {
        {"8 ohm resistor", makeElement(ElementType::Resistor, 8.0, 0, 0), {8.0, 0.0}},
        {"10 uF capacitor", makeElement(ElementType::Capacitor, 0, 10e-6, 0), {0.0, -1.0 / (w * 10e-6)}},
        {"1 mH with 0.5 ohm", makeElement(ElementType::Inductor, 0.5, 0, 1e-3), {0.5, 6.283185307179586}},
        {"0 ohm resistor is a short", makeElement(ElementType::Resistor, 0, 0, 0), {0.0, 0.0}},
        {"0 mH, 0 ohm inductor is a short", makeElement(ElementType::Inductor, 0, 0, 0), {0.0, 0.0}},
        {"unknown type", makeElement(static_cast<ElementType>(9), 8.0, 1e-6, 1e-3), {0.0, 0.0}},
    };
    // The index 0 matters to drivers, which read their curve by it; the parts here follow from w.
    // An unknown type gives 0 whatever its values, the same as a short.
    for (const Case& c : cases)
        EXPECT_TRUE(complexNear(elementImpedance(c.e, 0, w), c.z, 1e-15)) << c.what;

    // 0 F means a division by zero. The test takes any value that is not finite, not one
    // particular infinity, as the mark of an open part.
    const Complex open = elementImpedance(makeElement(ElementType::Capacitor, 0, 0, 0), 0, w);
    EXPECT_FALSE(std::isfinite(open.real()) && std::isfinite(open.imag())) << "a 0 F capacitor conducts nothing";
}

TEST(ElementImpedance, Groups)
{
    const double w = TwoPi * 1000.0;
    // Groups hold pointers to their members, so these records are named locals that outlive the
    // table below, and equal parts get one record each.
    Element r8 = makeElement(ElementType::Resistor, 8.0, 0, 0);
    Element r8b = r8;
    Element r0 = makeElement(ElementType::Resistor, 0, 0, 0);
    Element l1 = makeElement(ElementType::Inductor, 0.5, 0, 1e-3);
    Element c0 = makeElement(ElementType::Capacitor, 0, 0, 0);
    Element c0b = c0;
    auto group = [](ElementType type, std::vector<Element*> members) {
        Element g;
        g.type = type;
        g.members = std::move(members);
        return g;
    };
    const Complex inf(INFINITY, 0.0);
    // The rules for the edge cases: one short makes a parallel group a short, an open member adds
    // nothing to it, and it is open if its members all are. One open member opens a whole series
    // group. None of these may end in a NaN where a finite value is due.
    struct Case {
        const char* what;
        Element g;
        Complex z;
    } cases[] = {
        {"series R + L", group(ElementType::SeriesGroup, {&r8, &l1}), {8.5, w * 1e-3}},
        {"parallel 8 || 8", group(ElementType::ParallelGroup, {&r8, &r8b}), {4.0, 0.0}},
        {"parallel with a short", group(ElementType::ParallelGroup, {&r8, &r0}), {0.0, 0.0}},
        {"parallel with an open", group(ElementType::ParallelGroup, {&c0, &r8}), {8.0, 0.0}},
        {"series with an open", group(ElementType::SeriesGroup, {&r8, &c0}), inf},
        {"parallel of opens", group(ElementType::ParallelGroup, {&c0, &c0b}), inf},
    };
    for (const Case& c : cases) {
        const Complex z = elementImpedance(c.g, 0, w);
        // The infinity in the table just selects the second branch; it is not compared, because an
        // open group may be non-finite in either component.
        if (std::isfinite(c.z.real()))
            EXPECT_TRUE(complexNear(z, c.z, 1e-15)) << c.what;
        else
            EXPECT_FALSE(std::isfinite(z.real()) && std::isfinite(z.imag())) << c.what;
    }
}

TEST(ElementImpedance, DriverReadsItsCurve)
{
    ResponseCurve imp;
    imp.values = {{6.0, 1.0}, {7.0, -2.0}};
    Element d;
    d.type = ElementType::Driver;
    d.impCurve = &imp;
    // A driver takes its value by grid index alone, so the frequency of 1.0 has no influence on
    // the result.
    EXPECT_EQ(elementImpedance(d, 1, 1.0), Complex(7.0, -2.0));
    // Past the end, as with no curve at all, the answer is 0 instead of a read out of range. A
    // solve does not get that far: it refuses a driver whose curve does not cover the grid.
    EXPECT_EQ(elementImpedance(d, 2, 1.0), Complex()) << "past the curve's end";
    d.impCurve = nullptr;
    EXPECT_EQ(elementImpedance(d, 0, 1.0), Complex());
}

TEST(ValidateNetlist, FailuresGiveOneError)
{
    // The reason names the first rule broken: {3, 3} lacks nodes 0 and 1 too, yet reports the
    // equal ends. Source nodes are missing if either 0 or 1 is, as in the second and third case.
    // In the last case node 3 alone has a single end, while 1000 has two.
    struct Case {
        std::vector<std::pair<int, int>> ends;
        const char* reason;
    } cases[] = {
        {{}, "Don't have source nodes!"},
        {{{1, 2}, {2, 1}}, "Don't have source nodes!"},
        {{{0, 2}, {2, 0}}, "Don't have source nodes!"},
        {{{1, 0}, {2, 2}}, "Same node number!"},
        {{{3, 3}}, "Same node number!"},
        {{{1, 0}, {1, 2}}, "invalid nodes with count < 2!"},
        {{{1, 0}, {1, 2}, {2, 0}, {3, 1000}, {1000, 0}}, "invalid nodes with count < 2!"},
    };
    for (const Case& c : cases) {
        // Sized once, before pointers into it are taken; growing it later would leave the list
        // with dangling pointers.
        std::vector<Element> storage(c.ends.size());
        std::vector<Element*> list;
        for (std::size_t k = 0; k < c.ends.size(); ++k) {
            storage[k].type = ElementType::Resistor;
            storage[k].nodeA = c.ends[k].first;
            storage[k].nodeB = c.ends[k].second;
            list.push_back(&storage[k]);
        }
        const Result<int> check = validateNetlist(list, true);
        // The value is 0 on failure and the node count on success, so it must not be used without
        // a look at the problems.
        EXPECT_EQ(check.value, 0);
        ASSERT_EQ(check.problems.size(), 1u);
        EXPECT_TRUE(check.problems[0].isError());
        EXPECT_EQ(check.problems[0].text(), QLatin1String(c.reason)) << "no file, no line";
        for (std::size_t k = 0; k < c.ends.size(); ++k)
            EXPECT_EQ(storage[k].nodeA, c.ends[k].first) << "a failed check renumbers nothing";
    }
}

TEST(ValidateNetlist, RenumbersToRanks)
{
    // Node numbers far above 1000 stand for schematics with many nets.
    const std::pair<int, int> ends[] = {{5000, 1}, {5000, 9}, {9, 0}, {0, 5000}, {1, 9}};
    // The nodes 0, 1, 9 and 5000 get the ranks 0 to 3. Each part also has its lower node moved to
    // nodeA: {5000, 1} becomes {1, 3}, not {3, 1}.
    const std::pair<int, int> ranks[] = {{1, 3}, {2, 3}, {0, 2}, {0, 3}, {1, 2}};
    std::vector<Element> storage(5);
    std::vector<Element*> list;
    for (std::size_t k = 0; k < 5; ++k) {
        storage[k].nodeA = ends[k].first;
        storage[k].nodeB = ends[k].second;
        list.push_back(&storage[k]);
    }
    // The first call counts the four distinct nodes and leaves the parts alone, so the second
    // still starts from the numbers as drawn.
    const Result<int> asIs = validateNetlist(list, false);
    EXPECT_EQ(asIs.value, 4);
    EXPECT_TRUE(asIs.problems.empty());
    EXPECT_EQ(storage[0].nodeA, 5000) << "no renumbering asked";
    const Result<int> renumbered = validateNetlist(list, true);
    EXPECT_EQ(renumbered.value, 4);
    EXPECT_TRUE(renumbered.problems.empty());
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(storage[k].nodeA, ranks[k].first);
        EXPECT_EQ(storage[k].nodeB, ranks[k].second);
    }
}

// The parameter says whether a solve reduces the netlist first. Both settings face the same
// expectations, so a test here must not depend on how many elements are left after the reduction.
class SolverTest : public ::testing::TestWithParam<bool> {
protected:
    bool optimize() const { return GetParam(); }

    Simulation sim{smallGrid()};
    TestCircuit circuit{sim};
};

// The suffix shows in the test name, as in Reduction/SolverTest.ResistorAcrossSource/On, and so
// tells which setting failed.
INSTANTIATE_TEST_SUITE_P(Reduction, SolverTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "On" : "Off"; });

TEST_P(SolverTest, ResistorAcrossSource)
{
    circuit.resistor(1, 0, 8.0);
    ASSERT_TRUE(circuit.solve(optimize()).ok());
    EXPECT_TRUE(sim.solver.networkActive);
    EXPECT_TRUE(sim.solver.solverDrivers.empty());
    const ResponseCurve* imp = sim.impedanceStore.find(keys::inputImpedance());
    ASSERT_NE(imp, nullptr);
    EXPECT_TRUE(imp->valid);
    // A solve counts as one change of the curve, not one per grid point.
    EXPECT_EQ(imp->changeCount, 1);
    for (std::size_t i = 0; i < sim.gridSize(); ++i)
        EXPECT_TRUE(complexNear(circuit.inputImpedance(i), {8.0, 0.0}, 1e-15));
}

TEST_P(SolverTest, DriverAcrossSource)
{
    const DriverModel model;
    circuit.driver("W", 1, 0, model);
    ASSERT_TRUE(circuit.solve(optimize()).ok());
    const ResponseCurve* gain = sim.resultStore.find(keys::netGain("W"));
    EXPECT_TRUE(gain->valid);
    EXPECT_EQ(gain->changeCount, 1);
    for (std::size_t i = 0; i < sim.gridSize(); ++i) {
        // Equal without tolerance: the driver spans nodes 1 and 0, whose voltages are given, so no
        // rounding can enter. The impedance is computed and needs a tolerance.
        EXPECT_EQ(circuit.gain("W", i), Complex(1.0, 0.0));
        EXPECT_TRUE(complexNear(circuit.inputImpedance(i), model.impedance(omegaAt(sim, i)), 1e-14));
    }
}

TEST_P(SolverTest, SeriesCapacitorIntoDriverIsFirstOrderHighPass)
{
    const DriverModel model;
    circuit.capacitor(1, 2, 10e-6);
    circuit.driver("W", 2, 0, model);
    ASSERT_TRUE(circuit.solve(optimize()).ok());
    for (std::size_t i = 0; i < sim.gridSize(); ++i) {
        const double w = omegaAt(sim, i);
        const Complex zd = model.impedance(w);
        const Complex zc(0.0, -1.0 / (w * 10e-6));
        EXPECT_TRUE(complexNear(circuit.gain("W", i), zd / (zd + zc), 1e-13));
        EXPECT_TRUE(complexNear(circuit.inputImpedance(i), zd + zc, 1e-13));
    }
    // At 20 Hz the 10 uF capacitor has about 796 ohm and takes nearly all of the voltage; its
    // share falls as the frequency rises.
    EXPECT_LT(std::abs(circuit.gain("W", 0)), 0.1);
    EXPECT_GT(std::abs(circuit.gain("W", sim.gridSize() - 1)), 0.99);
}

TEST_P(SolverTest, GainSignFollowsNodeOrder)
{
    // The driver's pins run from node 1700 (near the source) to node 1300: its gain is
    // V(nodeB) - V(nodeA) with the nodes in ascending order, so positive here. (Node numbers
    // above 1000 stand for schematics with many nets.)
    circuit.resistor(1, 1700, 4.0);
    // Node 1300 gets rank 2 and 1700 rank 3, so nodeB is the end nearer the source, although it
    // was drawn as the first pin.
    circuit.driver("W", 1700, 1300);
    circuit.resistor(1300, 0, 4.0);
    ASSERT_TRUE(circuit.solve(optimize()).ok());
    EXPECT_GT(circuit.gain("W", 50).real(), 0.0);
}

TEST_P(SolverTest, TwoBranchesOnTheSource)
{
    // Two sources drawn in parallel are one node 1: each driver across it sees 1 V.
    const DriverModel woofer;
    const DriverModel tweeter = qb::test::tweeterModel();
    circuit.driver("A", 1, 0, woofer);
    // Drawn from 0 to 1, against the other driver. The ends are put in ascending order before the
    // solve, so its gain is +1 and not -1.
    circuit.driver("B", 0, 1, tweeter);
    ASSERT_TRUE(circuit.solve(optimize()).ok());
    for (std::size_t i = 0; i < sim.gridSize(); i += 9) {
        const double w = omegaAt(sim, i);
        EXPECT_EQ(circuit.gain("A", i), Complex(1.0, 0.0));
        EXPECT_EQ(circuit.gain("B", i), Complex(1.0, 0.0));
        const Complex za = woofer.impedance(w), zb = tweeter.impedance(w);
        EXPECT_TRUE(complexNear(circuit.inputImpedance(i), za * zb / (za + zb), 1e-13));
    }
}

TEST_P(SolverTest, ZeroImpedanceAndOpenParts)
{
    const DriverModel model;
    // Expected curves are functions of the driver's impedance, as that differs at each grid point.
    // Parts with 0 ohm must join their nodes, and 0 F must part them, without a division by zero
    // reaching a result.
    struct Case {
        const char* what;
        std::function<void(TestCircuit&)> build;
        std::function<Complex(Complex zd)> gain; // of driver "W", given its impedance
        std::function<Complex(Complex zd)> imp;
    } cases[] = {
        {"0 ohm resistor in series",
         [](TestCircuit& c) {
             c.resistor(1, 2, 0.0);
             c.driver("W", 2, 0);
         },
         [](Complex) { return Complex(1.0, 0.0); }, [](Complex zd) { return zd; }},
        {"0 mH, 0 ohm inductor in series",
         [](TestCircuit& c) {
             // Two shorts in a row: nodes 1, 2 and 3 must become one, so joining has to carry on
             // from node to node.
             c.inductor(1, 2, 0.0, 0.0);
             c.inductor(2, 3, 0.0, 0.0);
             c.driver("W", 3, 0);
         },
         [](Complex) { return Complex(1.0, 0.0); }, [](Complex zd) { return zd; }},
        {"current through a short on node 1 counts",
         [](TestCircuit& c) {
             // The short makes node 2 part of node 1, so two 8 ohm resistors lie across the
             // source: 4 ohm. Leaving out the current that flows through the short would give 8
             // ohm. The driver has both ends on one node and gets 0 V.
             c.resistor(1, 2, 0.0);
             c.resistor(2, 0, 8.0);
             c.resistor(1, 0, 8.0);
             c.driver("W", 1, 2);
         },
         [](Complex) { return Complex(); }, [](Complex) { return Complex(4.0, 0.0); }},
        {"short across the driver",
         [](TestCircuit& c) {
             c.resistor(1, 2, 8.0);
             c.driver("W", 2, 0);
             // Node 2 is ground here, so the driver has no voltage and the source sees the 8 ohm
             // alone.
             c.resistor(2, 0, 0.0);
         },
         [](Complex) { return Complex(); }, [](Complex) { return Complex(8.0, 0.0); }},
        {"0 F capacitor in series",
         [](TestCircuit& c) {
             // The driver has no path to the source and nothing draws current. The input impedance
             // is then the constant OpenInputImpedance in place of an infinity, which keeps the
             // curve finite.
             c.capacitor(1, 2, 0.0);
             c.driver("W", 2, 0);
         },
         [](Complex) { return Complex(); }, [](Complex) { return Complex(OpenInputImpedance, 0.0); }},
        {"0 F capacitor across the driver",
         [](TestCircuit& c) {
             c.resistor(1, 2, 8.0);
             c.driver("W", 2, 0);
             // An open part across the driver changes nothing: the gain stays that of the 8 ohm
             // divider.
             c.capacitor(0, 2, 0.0);
         },
         [](Complex zd) { return zd / (zd + 8.0); }, [](Complex zd) { return zd + 8.0; }},
    };
    for (const Case& c : cases) {
        // A simulation per case, so that parts and curves of one case do not reach the next.
        Simulation local(smallGrid());
        TestCircuit net(local);
        c.build(net);
        ASSERT_TRUE(net.solve(optimize()).ok()) << c.what;
        for (std::size_t i = 0; i < local.gridSize(); i += 11) {
            const Complex zd = model.impedance(omegaAt(local, i));
            EXPECT_TRUE(complexNear(net.gain("W", i), c.gain(zd), 1e-13)) << c.what;
            EXPECT_TRUE(complexNear(net.inputImpedance(i), c.imp(zd), 1e-13)) << c.what;
        }
        expectAllFinite(local);
    }
}

TEST_P(SolverTest, DriverImpedanceOfZeroShortsItThere)
{
    const DriverModel model;
    circuit.resistor(1, 2, 8.0);
    Element& w = circuit.driver("W", 2, 0, model);
    // Changed after driver() has filled the curve and before the solve. One grid point becomes a
    // short while its neighbours keep their values, so shorts must be found anew at every
    // frequency.
    w.impCurve->values[5] = Complex();
    ASSERT_TRUE(circuit.solve(optimize()).ok());
    EXPECT_EQ(circuit.gain("W", 5), Complex());
    EXPECT_TRUE(complexNear(circuit.inputImpedance(5), {8.0, 0.0}, 1e-15));
    // The points on either side show that the short at point 5 does not leak into them.
    for (std::size_t i : {std::size_t(4), std::size_t(6)}) {
        const Complex zd = model.impedance(omegaAt(sim, i));
        EXPECT_TRUE(complexNear(circuit.gain("W", i), zd / (zd + 8.0), 1e-13));
    }
}

TEST_P(SolverTest, PartsWithoutPathToNodeOneCarryNoCurrent)
{
    const DriverModel model;
    circuit.resistor(1, 2, 8.0);
    circuit.driver("W", 2, 0, model);
    // Floating: joined to neither node 0 nor node 1.
    circuit.driver("F", 5, 6);
    // Node 5 keeps two ends even when this resistor and the capacitor merge into one group,
    // because the driver holds the other end. The reduced netlist therefore still passes
    // validation.
    circuit.resistor(5, 6, 4.0);
    circuit.capacitor(6, 5, 10e-6);
    // Joined to ground only.
    circuit.driver("G", 7, 0);
    // Gives node 7 its second end; with the driver alone the netlist would be refused.
    circuit.inductor(0, 7, 1e-3, 0.2);
    // Hanging from node 1 alone: the 0 F capacitor joins nothing.
    circuit.driver("H", 1, 8);
    // No current can flow here, so nodes 8 and 9 sit at the voltage of node 1 and the driver has 1
    // V on both ends: gain 0, not 1.
    circuit.resistor(8, 9, 4.0);
    circuit.capacitor(9, 0, 0.0);
    ASSERT_TRUE(circuit.solve(optimize()).ok());
    for (std::size_t i = 0; i < sim.gridSize(); i += 7) {
        const Complex zd = model.impedance(omegaAt(sim, i));
        EXPECT_TRUE(complexNear(circuit.gain("W", i), zd / (zd + 8.0), 1e-13));
        EXPECT_TRUE(complexNear(circuit.inputImpedance(i), zd + 8.0, 1e-13));
        // The gains of parts without current are exactly 0, not merely small, hence no tolerance.
        EXPECT_EQ(circuit.gain("F", i), Complex());
        EXPECT_EQ(circuit.gain("G", i), Complex());
        EXPECT_EQ(circuit.gain("H", i), Complex());
    }
}

TEST_P(SolverTest, SingularSystemStaysFinite)
{
    // +5 and -5 ohm cancel on node 2: no pivot in its column. A value below 0 is no part's.
    circuit.resistor(1, 2, 5.0);
    circuit.resistor(2, 0, -5.0);
    circuit.driver("W", 2, 3);
    circuit.resistor(3, 0, 1.0);
    circuit.resistor(3, 0, -1.0);
    const Result<> solved = circuit.solve(optimize());
    EXPECT_FALSE(solved.ok());
    EXPECT_FALSE(sim.solver.networkActive);
    // The refusal comes from the range check on the parts, and it names the first negative value
    // in the netlist, -5 rather than -1. The text before the colon is the part's label, which this
    // test does not set.
    EXPECT_TRUE(sim.solver.inactiveReason.endsWith(QStringLiteral(": -5 ohm is below 0")))
        << sim.solver.inactiveReason.toStdString();
    // A failed solve, too, must leave nothing non-finite in the stores.
    expectAllFinite(sim);
}

// A solve that cannot stay exact never shows a plausible curve: values beyond what a part may
// take name the part, a shorted source and digits lost to cancellation name the frequency, and
// the network is inactive.
TEST_P(SolverTest, SolvesThatCannotBeExactSayWhy)
{
    const DriverModel model;
    const struct {
        const char* what;
        std::function<void(TestCircuit&)> build;
        const char* reason; // the inactive reason begins with it
    } cases[] = {
        {"1e-15 ohm in series",
         [&model](TestCircuit& c) {
             // The name is set because the reason begins with it. 0 ohm would be accepted as a
             // short, but a value between 0 and 1e-6 ohm is refused.
             c.resistor(1, 2, 1e-15).name = "R1";
             c.driver("W", 2, 0, model);
         },
         "R1: 1e-15 ohm is below 1e-06 ohm (0 is a short)"},
        {"1e308 uF across the driver",
         [&model](TestCircuit& c) {
             c.resistor(1, 2, 8.0);
             c.driver("W", 2, 0, model);
             // Given in farads but reported in microfarads: 1e302 * 1e6 = 1e308, which still fits
             // in a double, so the message can show it.
             c.capacitor(2, 0, 1e302).name = "C1";
         },
         "C1: 1e+308 uF is above 1e+06 uF"},
        {"a negative resistance cancelling the driver",
         [&model](TestCircuit& c) {
             c.resistor(1, 2, -8.0).name = "R3";
             c.driver("W", 2, 0, model);
         },
         "R3: -8 ohm is below 0"},
        {"an inductor's resistance",
         [&model](TestCircuit& c) {
             // The resistance of an inductor has the same upper limit as a resistor: 2e9 is above
             // 1e9 ohm although its 1 mH is in range.
             c.inductor(1, 2, 1e-3, 2e9).name = "L1";
             c.driver("W", 2, 0, model);
         },
         "L1: 2e+09 ohm is above 1e+09 ohm"},
        {"source shorted",
         [&model](TestCircuit& c) {
             c.driver("W", 1, 0, model);
             // Both values are allowed, as 0 is a short, so no part is to blame and the reason
             // gives the frequency.
             c.inductor(0, 1, 0.0, 0.0);
         },
         "the source is shorted at 20 Hz"},
        {"values in range whose conductances cancel",
         [&model](TestCircuit& c) {
             // 1 micro-ohm joins two nodes that only 1 gigaohm holds to ground: the node
             // equations differ in the fifteenth digit.
             c.resistor(1, 2, 1e9);
             // All values lie on the limits and pass the range check. In siemens, 1e6 meets 1e-9
             // in one sum; doubles near 1e6 lie about 1.2e-10 apart, so hardly a digit of the
             // smaller one is left.
             c.resistor(2, 3, 1e-6);
             c.resistor(2, 0, 1e9);
             c.resistor(3, 0, 1e9);
             c.driver("W", 3, 4, model);
             c.resistor(4, 0, 1e9);
         },
         "the solve loses its accuracy at"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Simulation local(smallGrid());
        TestCircuit net(local);
        c.build(net);
        const Result<> solved = net.solve(optimize());
        EXPECT_FALSE(solved.ok());
        EXPECT_FALSE(local.solver.networkActive);
        // Compared by its beginning, because the frequency at which accuracy is lost follows and
        // is not fixed here.
        EXPECT_TRUE(local.solver.inactiveReason.startsWith(QLatin1String(c.reason)))
            << local.solver.inactiveReason.toStdString();
        expectAllFinite(local);
    }
}

TEST_P(SolverTest, LongLadderMatchesItsRecursion)
{
    // 75 sections of series resistance and shunt R or C, a driver at the end: 151 elements.
    const int sections = 75;
    const DriverModel model;
    for (int k = 0; k < sections; ++k) {
        const int a = k == 0 ? 1 : k + 1;
        // Section k ends on node k + 2, so the last ends on node 76, where the driver is.
        circuit.resistor(a, k + 2, 0.05);
        if (k % 2)
            circuit.resistor(k + 2, 0, 200.0);
        else
            circuit.capacitor(k + 2, 0, 0.5e-6);
    }
    circuit.driver("W", sections + 1, 0, model);
    ASSERT_TRUE(circuit.solve(optimize()).ok());

    for (std::size_t i = 0; i < sim.gridSize(); i += 9) {
        const double w = omegaAt(sim, i);
        auto shunt = [w](int k) { return k % 2 ? Complex(200.0, 0.0) : Complex(0.0, -1.0 / (w * 0.5e-6)); };
        auto parallel = [](Complex a, Complex b) { return a * b / (a + b); };
        // load[k]: impedance from the node after section k to ground.
        std::vector<Complex> load(sections);
        // The recursion starts at the far end, where the driver lies across the last shunt, and
        // works back to the source.
        load[sections - 1] = parallel(shunt(sections - 1), model.impedance(w));
        for (int k = sections - 2; k >= 0; --k)
            load[k] = parallel(shunt(k), 0.05 + load[k + 1]);
        // From the source outwards, each section passes on load / (0.05 + load) of its input
        // voltage; the product over all of them is the driver's gain.
        Complex v(1.0, 0.0);
        for (int k = 0; k < sections; ++k)
            v *= load[k] / (0.05 + load[k]);
        // The tolerance is wider than in the short circuits, since rounding gathers over 75
        // sections in both the solve and the recursion.
        EXPECT_TRUE(complexNear(circuit.gain("W", i), v, 1e-10));
        EXPECT_TRUE(complexNear(circuit.inputImpedance(i), 0.05 + load[0], 1e-10));
    }
}

TEST(Solver, WithoutNetlistDoesNothing)
{
    Simulation sim(smallGrid());
    // No netlist is not an error: there are no problems to report, the network is just inactive
    // and no curve is created.
    EXPECT_TRUE(solveCircuit(sim).problems.empty());
    EXPECT_FALSE(sim.solver.networkActive);
    EXPECT_EQ(sim.impedanceStore.find(keys::inputImpedance()), nullptr);
}

TEST(Solver, InvalidCircuitKeepsPreviousResults)
{
    Simulation sim(smallGrid());
    TestCircuit circuit(sim);
    circuit.driver("W", 1, 0);
    ASSERT_TRUE(circuit.solve(true).ok());
    // The pointer is used again after the failed solve, so the store must keep the curve itself
    // and not replace it.
    const ResponseCurve* gain = sim.resultStore.find(keys::netGain("W"));
    const int count = gain->changeCount;

    circuit.resistor(1, 9, 8.0); // second pin on nothing
    // Hands over the new netlist without solving, so the result of solveCircuit can be looked at
    // on its own.
    circuit.install();
    const Result<> solved = solveCircuit(sim);
    // The first problem says what is wrong, the second that the circuit as a whole is refused. The
    // inactive reason takes the first.
    ASSERT_EQ(solved.problems.size(), 2u);
    EXPECT_EQ(solved.problems[0].reason, QStringLiteral("invalid nodes with count < 2!"));
    EXPECT_EQ(solved.problems[1].reason, QStringLiteral("Invalid circuit!"));
    EXPECT_FALSE(solved.ok());
    EXPECT_FALSE(sim.solver.networkActive);
    EXPECT_EQ(sim.solver.inactiveReason, QStringLiteral("invalid nodes with count < 2!"));
    // The flag stays set after a failure, so the change still counts as not taken in. The old gain
    // keeps its value and its changeCount.
    EXPECT_TRUE(sim.solver.netlistChanged);
    EXPECT_EQ(gain->changeCount, count);
    EXPECT_EQ(gain->values[0], Complex(1.0, 0.0));
}

TEST(Solver, DriverWithoutImpedanceFailsNamingIt)
{
    Simulation sim(smallGrid());
    TestCircuit circuit(sim);
    Element& w = circuit.driver("W", 1, 0);
    // The second driver has its data, so the error has to pick out the one that lacks it.
    circuit.driver("T", 1, 0);
    ResponseCurve* data = w.impCurve;
    for (ResponseCurve* missing : {static_cast<ResponseCurve*>(nullptr), &sim.measurementStore.curve("short")}) {
        w.impCurve = missing; // none, or one that does not cover the grid
        // Installed anew for each case, so that every solve starts from a changed netlist.
        circuit.install();
        const Result<> solved = solveCircuit(sim);
        EXPECT_FALSE(solved.ok());
        EXPECT_EQ(solved.errorReason(), QStringLiteral("Driver W has no impedance data!"));
        EXPECT_FALSE(sim.solver.networkActive);
        EXPECT_EQ(sim.solver.inactiveReason, solved.errorReason());
        EXPECT_TRUE(sim.solver.netlistChanged);
    }
    // Solved again once the data is there: active, and no reason left.
    w.impCurve = data;
    // Success must clear the reason that the failed solves left behind, not just set the network
    // active.
    circuit.install();
    EXPECT_TRUE(solveCircuit(sim).problems.empty());
    EXPECT_TRUE(sim.solver.networkActive);
    EXPECT_TRUE(sim.solver.inactiveReason.isEmpty());
}

TEST(Solver, SummationFollowsTheRequest)
{
    struct Case {
        bool h, v;
        std::string planes;
    } cases[] = {{false, false, ""}, {true, false, "H"}, {false, true, "V"}, {true, true, "HV"}};
    for (const Case& c : cases) {
        Simulation sim(smallGrid());
        TestCircuit circuit(sim);
        circuit.driver("W", 1, 0);
        circuit.install();
        // The two flags ask for a sum each. The callback runs once per plane asked for, H before
        // V, after the gains have been solved.
        RecalcRequest request;
        request.sumH = c.h;
        request.sumV = c.v;
        std::string planes;
        // Starts as true, so a request for no plane, which never runs the callback, passes the
        // check below.
        bool activeWhileSumming = true;
        ASSERT_TRUE(solveCircuit(sim, request, [&](Plane p) {
                        planes += planeLetter(p);
                        activeWhileSumming = sim.resultStore.find(keys::netGain("W"))->valid;
                    }).ok());
        EXPECT_EQ(planes, c.planes);
        EXPECT_TRUE(activeWhileSumming) << "gains are solved before summing";
        // Planes are asked for here without a callback, which the solver must accept and not try
        // to call.
        EXPECT_TRUE(solveCircuit(sim, request).ok()) << "no summation hook";
    }
}

TEST(Solver, ValueChangeWithoutRebuildAndReleasedBuffers)
{
    Simulation sim(smallGrid());
    TestCircuit circuit(sim);
    Element& r = circuit.resistor(1, 2, 8.0);
    circuit.resistor(2, 0, 8.0);
    ASSERT_TRUE(circuit.solve(true).ok());
    EXPECT_TRUE(complexNear(circuit.inputImpedance(0), {16.0, 0.0}, 1e-15));

    r.R = 0.0; // a tweak writes into the record; the netlist stays
    // solveCircuit has to read the record again, even though nothing was installed: 0 + 8 = 8 ohm
    // in place of 16.
    ASSERT_TRUE(solveCircuit(sim).ok());
    EXPECT_TRUE(complexNear(circuit.inputImpedance(0), {8.0, 0.0}, 1e-15));

    r.R = 2.0;
    // Releasing empties the work matrix but not the netlist, so the next solve must set the
    // buffers up again by itself: 2 + 8 = 10 ohm.
    releaseSolverBuffers(sim);
    EXPECT_TRUE(sim.solver.work.matrix.empty());
    ASSERT_TRUE(solveCircuit(sim).ok());
    EXPECT_TRUE(complexNear(circuit.inputImpedance(0), {10.0, 0.0}, 1e-15));
}

namespace {

// Every driver's gain, then the input impedance, at every grid point.
std::vector<Complex> solvedValues(const Simulation& sim)
{
    std::vector<Complex> out;
    // Solver order, not drawing order. Two results can be compared index by index when both
    // networks were built and reduced the same way, as in LivePair.
    for (const Element* d : sim.solver.solverDrivers)
        out.insert(out.end(), d->gainCurve->values.begin(), d->gainCurve->values.end());
    const std::vector<Complex>& imp = sim.impedanceStore.find(keys::inputImpedance())->values;
    out.insert(out.end(), imp.begin(), imp.end());
    return out;
}

// A network solved twice over: by drag steps (live solves) and in full after every change.
struct LivePair {
    Simulation liveSim{smallGrid()}, fullSim{smallGrid()};
    TestCircuit live{liveSim}, full{fullSim};

    // Seed 0: the three-way, whose drivers' branches hang from the source side by side.
    LivePair(std::uint32_t seed, bool zeroParts, bool optimize)
    {
        // Both circuits get the same recipe, so part k means the same part in each.
        for (TestCircuit* c : {&live, &full}) {
            if (seed == 0)
                test::threeWay(*c);
            else
                test::randomNetwork(*c, seed, 6, zeroParts);
        }
        // Drag steps need a solved network to start from, and both networks must begin with the
        // same values.
        EXPECT_TRUE(live.solve(optimize).ok());
        EXPECT_TRUE(full.solve(optimize).ok());
    }
    // Sets a value of part k in both networks.
    void set(std::size_t k, const std::function<void(Element&)>& change)
    {
        // Writes into the records without an install. Both must get every change, or the later
        // comparison means nothing.
        change(*live.parts()[k].element);
        change(*full.parts()[k].element);
    }
    // A step solved both ways.
    void step()
    {
        // The live flag is the one difference between the two solves: it allows the solver to
        // follow a moving part. The other network is solved in full from the same values and
        // serves as the reference.
        RecalcRequest drag;
        drag.live = true;
        ASSERT_TRUE(solveCircuit(liveSim, drag).ok());
        ASSERT_TRUE(solveCircuit(fullSim).ok());
    }
};

} // namespace

// While one part moves, drag steps follow it from the first step's solution; they equal full
// solves to rounding, also where its state changes (a capacitor of 0 F) or the network has
// shorts and open parts, and the gains of drivers in other branches stay as they were.
// Anything else, and the solve after the drag, is the full solve.
TEST_P(SolverTest, DragStepsFollowOneMovingPartAsFullSolvesDo)
{
    // Counts gains left as they were over all networks; without it the comparison inside the loop
    // could pass with no such gain ever seen.
    int fixedGains = 0;
    for (const bool zeroParts : {false, true}) {
        for (std::uint32_t seed = 0; seed <= 6; ++seed) {
            LivePair pair(seed, zeroParts, optimize());
            const std::size_t parts = pair.live.parts().size();
            for (std::size_t k = 0; k < parts; k += 3) {
                const Element& part = *pair.live.parts()[k].element;
                // Scaling leaves a part with all values 0 as it was, and a driver's impedance
                // comes from its curve.
                if (part.type == ElementType::Driver || (part.R == 0.0 && part.C == 0.0 && part.L == 0.0))
                    continue; // nothing that moves
                // The factors multiply up: a value of 1 goes to 1.1, 0.77, 1.001, 0 and stays 0 at
                // the last step. So a resistor ends as a short and a capacitor as an open part,
                // and both stay so while later parts are moved.
                for (const double factor : {1.1, 0.7, 1.3, 0.0, 2.0}) {
                    pair.set(k, [factor](Element& e) {
                        e.R *= factor;
                        e.C *= factor;
                        e.L *= factor;
                    });
                    // Taken before the step, because an unchanged changeCount is how the test sees
                    // that a gain was not written.
                    std::vector<int> counts;
                    for (const Element* d : pair.liveSim.solver.solverDrivers)
                        counts.push_back(d->gainCurve->changeCount);
                    pair.step();
                    const LiveBase& base = pair.liveSim.solver.live;
                    // At factor 1.1 a new part begins to move. That step makes the base which the
                    // others follow, so its gains are not tested for having stayed.
                    for (std::size_t d = 0; d < counts.size() && factor != 1.1; ++d) {
                        const bool untouched =
                            pair.liveSim.solver.solverDrivers[d]->gainCurve->changeCount == counts[d];
                        // Holds in both directions: a gain is left alone exactly when the step was
                        // followed, with element at 0 or above, and the base marks that driver as
                        // fixed.
                        EXPECT_EQ(untouched, base.element >= 0 && base.fixed[d] != 0);
                        fixedGains += untouched;
                    }
                    // Followed steps build on the first step's solution, so they differ from a
                    // full solve by rounding; the tolerance here gives way to plain equality for
                    // the full solves below.
                    const std::vector<Complex> a = solvedValues(pair.liveSim), b = solvedValues(pair.fullSim);
                    ASSERT_EQ(a.size(), b.size());
                    for (std::size_t i = 0; i < a.size(); ++i)
                        ASSERT_TRUE(complexNear(a[i], b[i], 1e-9, 1e-12))
                            << "seed " << seed << " part " << k << " factor " << factor << " value " << i;
                }
                // Checked after the last factor, so the change to 0 must not have ended the drag.
                EXPECT_GE(pair.liveSim.solver.live.element, 0) << "the drag was followed";
            }
            // Two parts at once: solved in full, to the bit (a reduction may have put both in
            // one group, which the next steps may follow).
            pair.set(0, [](Element& e) { e.R += 1.0; });
            pair.set(1, [](Element& e) { e.R += 1.0; });
            pair.step();
            // Without reduction the two changed records are two moving elements, and a negative
            // index says that nothing is followed.
            if (!optimize())
                EXPECT_LT(pair.liveSim.solver.live.element, 0);
            // The same full calculation on the same values must give the same bits, whatever drag
            // steps came before.
            EXPECT_EQ(solvedValues(pair.liveSim), solvedValues(pair.fullSim));
            // A drag, then the solve after it.
            for (const double r : {3.0, 4.0}) {
                // Two steps, so that the second has a first one to follow.
                pair.set(2, [r](Element& e) { e.R = r; });
                pair.step();
            }
            // No live flag, so this solve must drop the drag's base and its rounding. The
            // reference already holds these values from the last step and needs no further solve.
            ASSERT_TRUE(solveCircuit(pair.liveSim).ok());
            EXPECT_EQ(solvedValues(pair.liveSim), solvedValues(pair.fullSim)) << "seed " << seed;
        }
    }
    EXPECT_GT(fixedGains, 0) << "some drags leave some gains as they were";
}
