/*
 * Checks the circuit reduction, which merges parts in series or in parallel into groups before a
 * solve, for the groups it forms and for the curves that come out. Tests build a netlist through
 * TestCircuit, solve it, then read the solver's element list and groups, or compare the curves
 * with those of a solve without reduction. The circuit works on the Simulation it was given, so
 * results are read from that object's stores and must be copied out before the next solve writes
 * there.
 */
#include "Reduction.h"
#include "Simulation.h"
#include "Solver.h"
#include "ComplexNear.h"
#include "TestCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace qb;
using qb::test::complexNear;
using qb::test::TestCircuit;

namespace {

SimSettings smallGrid()
{
    SimSettings s;
    s.freqPoints = 100;
    return s;
}

// Holds copies, because the next solve of the same circuit writes into the curves these came from.
struct Results {
    std::vector<std::vector<Complex>> gains; // per driver, in netlist order
    std::vector<Complex> imp;
};

Results solved(TestCircuit& c, bool optimize)
{
    EXPECT_TRUE(c.solve(optimize).ok()); // a reduction that falls back only warns
    Results r;
    // Gains are gathered in netlist order, not in that of the reduced list, so an index means the
    // same driver with reduction on and off.
    for (const Element* e : c.elements()) {
        if (e->type == ElementType::Driver)
            r.gains.push_back(e->gainCurve->values);
    }
    r.imp = c.sim().impedanceStore.find(keys::inputImpedance())->values;
    return r;
}

// Reduction on and off agree to rounding, and every value is finite.
void expectSameWithAndWithoutReduction(TestCircuit& c, const std::string& what)
{
    const Results on = solved(c, true);
    const Results off = solved(c, false);
    ASSERT_EQ(on.gains.size(), off.gains.size());
    for (std::size_t i = 0; i < on.imp.size(); ++i) {
        for (std::size_t d = 0; d < on.gains.size(); ++d)
            ASSERT_TRUE(complexNear(on.gains[d][i], off.gains[d][i], 1e-12, 1e-15))
                << what << " driver " << d << " point " << i;
        ASSERT_TRUE(complexNear(on.imp[i], off.imp[i], 1e-12, 1e-15)) << what << " point " << i;
    }
}

// Gives null if no group of this type is left, so callers assert on the pointer. A second one is
// noted as a failure but does not stop the search, and the last one found is returned.
const Element* onlyGroup(const Simulation& sim, ElementType type)
{
    const Element* found = nullptr;
    for (const Element* e : sim.solver.solverElements) {
        if (e->type == type) {
            EXPECT_EQ(found, nullptr) << "more than one group of this type";
            found = e;
        }
    }
    return found;
}

class ReductionTest : public ::testing::Test {
protected:
    Simulation sim{smallGrid()};
    TestCircuit circuit{sim};
};

} // namespace

TEST_F(ReductionTest, TwoResistorsInParallelBecomeOneGroup)
{
    Element& a = circuit.resistor(1, 0, 8.0);
    // The pins are swapped against the first resistor: parts are parallel by the pair of nodes
    // they join, whatever their direction.
    Element& b = circuit.resistor(0, 1, 8.0);
    // The second run reduces the same netlist again. Groups of the first run must not pile up, nor
    // may a group become a part of the next one.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(circuit.solve(true).ok());
        ASSERT_EQ(sim.solver.solverElements.size(), 1u);
        ASSERT_EQ(sim.solver.groups.size(), 1u) << "the previous reduction's groups are gone";
        const Element& g = *sim.solver.solverElements[0];
        EXPECT_EQ(g.type, ElementType::ParallelGroup);
        EXPECT_EQ(g.name, "pgrp");
        EXPECT_EQ(g.members, (std::vector<Element*>{&b, &a}));
        EXPECT_TRUE(complexNear(circuit.inputImpedance(0), {4.0, 0.0}, 1e-15));
    }
}

TEST_F(ReductionTest, SeriesCapacitorAndResistorIntoDriver)
{
    Element& c = circuit.capacitor(1, 2, 10e-6);
    Element& r = circuit.resistor(2, 3, 2.0);
    Element& d = circuit.driver("W", 3, 0);
    ASSERT_TRUE(circuit.solve(true).ok());
    ASSERT_EQ(sim.solver.solverElements.size(), 2u);
    const Element* g = onlyGroup(sim, ElementType::SeriesGroup);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name, "sgrp");
    EXPECT_EQ(g->members, (std::vector<Element*>{&c, &r}));
    EXPECT_EQ(g->nodeA, 1);
    // The driver was drawn from 3 to 0, but renumbering puts the lower node in nodeA, so its nodeB
    // is the net that the group's far end must meet.
    EXPECT_EQ(g->nodeB, d.nodeB);
    EXPECT_EQ(sim.solver.solverDrivers, std::vector<Element*>{&d});
}

TEST_F(ReductionTest, TenResistorsInParallel)
{
    std::vector<Element*> r;
    for (int k = 0; k < 10; ++k)
        r.push_back(&circuit.resistor(1, 0, 8.0));
    ASSERT_TRUE(circuit.solve(true).ok());
    ASSERT_EQ(sim.solver.groups.size(), 2u);
    const Element& first = *sim.solver.groups[0];
    const Element& second = *sim.solver.groups[1];
    // Eight parts fill the first group: 8 / 8 = 1 ohm. The second takes that group as a member
    // beside the two left over: 1 / (1 + 1/8 + 1/8) = 0.8 ohm, which is 8 / 10.
    EXPECT_EQ(first.members, (std::vector<Element*>{r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[0]}));
    EXPECT_EQ(second.members, (std::vector<Element*>{r[9], sim.solver.groups[0].get(), r[8]}));
    EXPECT_EQ(sim.solver.solverElements, std::vector<Element*>{sim.solver.groups[1].get()});
    EXPECT_TRUE(complexNear(circuit.inputImpedance(0), {0.8, 0.0}, 1e-14));
}

TEST_F(ReductionTest, ChainOfThreeInAnyOrder)
{
    // 1 - 4 - 3 - 2 - driver - 0, with the parts created in each of these orders.
    const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}};
    for (const auto& order : orders) {
        Simulation local(smallGrid());
        TestCircuit chain(local);
        const std::pair<int, int> pins[] = {{1, 4}, {4, 3}, {3, 2}};
        for (int k : order)
            chain.resistor(pins[k].first, pins[k].second, 1.0 + k);
        const Element& d = chain.driver("W", 2, 0);
        ASSERT_TRUE(chain.solve(true).ok());
        const Element* g = onlyGroup(local, ElementType::SeriesGroup);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->memberCount(), 3);
        EXPECT_EQ(g->nodeA, 1);
        EXPECT_EQ(g->nodeB, d.nodeB);
        EXPECT_EQ(local.solver.solverElements.size(), 2u);
    }
}

TEST_F(ReductionTest, DriverParallelToResistorStaysUnmerged)
{
    circuit.resistor(1, 2, 3.0);
    circuit.driver("W", 2, 0);
    // Node 2 now joins three parts, so the 3 ohm resistor has no series partner, and a driver is
    // not merged with the resistor across it: the list must stay as drawn.
    circuit.resistor(0, 2, 8.0);
    ASSERT_TRUE(circuit.solve(true).ok());
    EXPECT_TRUE(sim.solver.groups.empty());
    EXPECT_EQ(sim.solver.solverElements, circuit.elements());
}

TEST_F(ReductionTest, LongSeriesRunIsOneGroup)
{
    const int parts = 12;
    for (int k = 0; k < parts; ++k) {
        const int a = k == 0 ? 1 : k + 1;
        if (k % 3 == 0)
            circuit.inductor(a, k + 2, 0.1e-3 * (k + 1), 0.1);
        else if (k % 3 == 1)
            circuit.capacitor(a, k + 2, 20e-6 * (k + 1));
        else
            circuit.resistor(a, k + 2, 0.5 * k);
    }
    circuit.driver("W", parts + 1, 0);
    ASSERT_TRUE(circuit.solve(true).ok());
    const Element* g = onlyGroup(sim, ElementType::SeriesGroup);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->memberCount(), parts);
    expectSameWithAndWithoutReduction(circuit, "series run");
}

TEST_F(ReductionTest, ThousandNodeChain)
{
    // 1200 resistors in a row: more nets than node labels below 1000, one series group.
    const int parts = 1200;
    double total = 0.0;
    for (int k = 0; k < parts; ++k) {
        // Values cycle from 0.01 to 0.07 ohm, so 171 full cycles and three more parts add up to
        // 47.94 ohm.
        const double ohm = 0.01 * (k % 7 + 1);
        circuit.resistor(k == 0 ? 1 : k + 1, k + 2, ohm);
        total += ohm;
    }
    const qb::test::DriverModel model;
    circuit.driver("W", parts + 1, 0, model);
    ASSERT_TRUE(circuit.solve(true).ok());
    ASSERT_EQ(sim.solver.solverElements.size(), 2u);
    EXPECT_EQ(sim.solver.work.unknowns, 2);
    const Complex zd = model.impedance(6.283185307179586 * sim.grid()[0]);
    EXPECT_TRUE(complexNear(circuit.gain("W", 0), zd / (zd + total), 1e-13));
}

TEST_F(ReductionTest, InvalidResultFallsBackToFullNetlist)
{
    // A loop that touches nothing else reduces to one group with two dangling ends.
    circuit.driver("W", 1, 0);
    // Both parts together give nodes 5 and 6 two ends each, so the netlist itself is valid.
    // Merged, they leave one end on each node, which the check after the reduction refuses.
    circuit.resistor(5, 6, 8.0);
    circuit.capacitor(5, 6, 10e-6);
    circuit.install();
    const Result<> solved = solveCircuit(sim);
    ASSERT_TRUE(solved.ok());
    // The reduction's errors, as warnings of a solve that went on without it.
    ASSERT_EQ(solved.problems.size(), 2u);
    EXPECT_EQ(solved.problems[0].reason, QStringLiteral("invalid nodes with count < 2!"));
    EXPECT_EQ(solved.problems[1].reason, QStringLiteral("Invalid result nodes!"));
    for (const Problem& p : solved.problems)
        EXPECT_EQ(p.severity, Problem::Severity::Warning);
    // The fallback must put the full list back, since a failed reduction leaves it empty.
    EXPECT_EQ(sim.solver.solverElements, circuit.elements());
    EXPECT_TRUE(sim.solver.networkActive);
    EXPECT_EQ(circuit.gain("W", 0), Complex(1.0, 0.0));
}

TEST_F(ReductionTest, ReduceCircuitReportsFailure)
{
    circuit.driver("W", 1, 0);
    circuit.resistor(5, 6, 8.0);
    circuit.resistor(5, 6, 8.0);
    circuit.install();
    // reduceCircuit works in place on this list, so a direct call has to fill it first.
    sim.solver.solverElements = circuit.elements();
    const Result<int> reduced = reduceCircuit(sim);
    EXPECT_FALSE(reduced.ok());
    EXPECT_EQ(reduced.errorReason(), QStringLiteral("invalid nodes with count < 2!"));
    ASSERT_EQ(reduced.problems.size(), 2u);
    EXPECT_EQ(reduced.problems[1].reason, QStringLiteral("Invalid result nodes!"));
    // A failure clears the list; the caller must restore it before it solves.
    EXPECT_TRUE(sim.solver.solverElements.empty());
}

TEST_F(ReductionTest, TweakedMemberReachesItsGroup)
{
    circuit.resistor(1, 2, 4.0);
    Element& r = circuit.resistor(2, 0, 4.0);
    circuit.resistor(2, 0, 4.0);
    ASSERT_TRUE(circuit.solve(true).ok());
    // 4 + 4 || 4 = 6 ohm. With one of the parallel pair at 0 ohm that pair is a short, and 4 ohm
    // remain.
    EXPECT_TRUE(complexNear(circuit.inputImpedance(0), {6.0, 0.0}, 1e-15));
    r.R = 0.0; // value change without rebuild: the group holds the record itself
    ASSERT_TRUE(solveCircuit(sim).ok());
    EXPECT_TRUE(complexNear(circuit.inputImpedance(0), {4.0, 0.0}, 1e-15));
}

TEST(Reduction, ThreeWaySameWithAndWithoutReduction)
{
    Simulation sim(smallGrid());
    TestCircuit c(sim);
    qb::test::threeWay(c);
    expectSameWithAndWithoutReduction(c, "three-way");
    // Of 25 elements remain: woofer (L1 with its L||R), (C1 || Rz+Cz), W; midrange Ch, Lh, Ll,
    // (Cl || notch), Ra, Rs, M; tweeter (C1a || C1b), Lt, C2+Rp1+Rp2, Rsh, T.
    c.solve(true);
    // The comparison above ends with an unreduced solve, hence the extra solve before these counts
    // are read.
    EXPECT_EQ(sim.solver.solverElements.size(), 15u);
    EXPECT_EQ(sim.solver.work.unknowns, 7);
}

TEST(Reduction, RandomNetworksSameWithAndWithoutReduction)
{
    // The size argument runs from 1, at seeds 40, 80 and so on, to 40, at seeds such as 39; every
    // third seed sets zeroParts.
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Simulation sim(smallGrid());
        TestCircuit c(sim);
        const bool zeroParts = seed % 3 == 0;
        qb::test::randomNetwork(c, seed, 1 + static_cast<int>(seed % 40), zeroParts);
        expectSameWithAndWithoutReduction(c, "seed " + std::to_string(seed));
        // An ASSERT inside the helper leaves just the helper, so this check ends the loop at the
        // first seed that fails.
        if (HasFatalFailure())
            return;
    }
}
