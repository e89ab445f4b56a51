/*
 * Builds circuits by hand, gives them to the solver and reads the solved curves back. Adding a
 * part creates an Element for the solver to work on and a Part that remembers its original pins. A
 * driver also gets its impedance samples and a zeroed gain curve in the simulation's stores.
 * solve() goes through install(), which restores the pins and marks the netlist as changed, so one
 * circuit can be solved repeatedly. The free functions at the end build stock, fixed and random
 * networks from these same calls.
 */
#include "TestCircuit.h"

#include "Simulation.h"
#include "Solver.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace qb {
namespace test {

namespace {
constexpr double TwoPi = 6.283185307179586;
}

// omega must be above 0, since the Lms branch divides by it. At resonance the Lms and Cms
// admittances cancel, leaving Re + Rms + j w Le: the default model peaks near 35.6 ohm at 250
// rad/s (39.8 Hz).
Complex DriverModel::impedance(double omega) const
{
    const Complex j(0.0, 1.0);
    const Complex motional = 1.0 / (1.0 / Rms + 1.0 / (j * omega * Lms) + j * omega * Cms);
    return Re + j * omega * Le + motional;
}

DriverModel tweeterModel()
{
    DriverModel m;
    m.Re = 4.8;
    m.Le = 0.05e-3;
    m.Rms = 10.0;
    m.Cms = 50e-6;
    // Solves w0^2 = 1 / (Lms * Cms) for Lms, so Cms must be set first; 800 Hz with 50 uF gives
    // about 0.79 mH.
    m.Lms = 1.0 / (std::pow(TwoPi * 800.0, 2) * m.Cms);
    return m;
}

DriverModel midrangeModel()
{
    DriverModel m;
    m.Re = 6.2;
    m.Le = 0.2e-3;
    m.Rms = 20.0;
    m.Cms = 200e-6;
    m.Lms = 1.0 / (std::pow(TwoPi * 100.0, 2) * m.Cms);
    return m;
}

TestCircuit::TestCircuit(Simulation& sim)
    : m_sim(sim)
{ }

TestCircuit::~TestCircuit()
{
    // The solver's lists refer to these records.
    SolverState& s = m_sim.solver;
    // This body runs before the members are destroyed, so the pointers go while the records still
    // exist. The Simulation must outlive the circuit.
    s.currentNetlist.clear();
    s.hasNetlist = false;
    s.netlistChanged = true;
    s.solverElements.clear();
    s.solverDrivers.clear();
    s.groups.clear();
}

Element& TestCircuit::add(ElementType type, int a, int b)
{
    // Each record has its own allocation, so its address survives growth of m_owned; m_list,
    // m_parts and the returned references depend on that.
    m_owned.push_back(std::make_unique<Element>());
    Element& e = *m_owned.back();
    e.type = type;
    e.nodeA = a;
    e.nodeB = b;
    m_list.push_back(&e);
    Part p;
    p.element = &e;
    p.a = a;
    p.b = b;
    m_parts.push_back(p);
    // Keeps newNode() above hand-picked numbers too: after a part between 1 and 7 it returns 8.
    m_nextNode = std::max({m_nextNode, a + 1, b + 1});
    return e;
}

Element& TestCircuit::resistor(int a, int b, double ohm)
{
    Element& e = add(ElementType::Resistor, a, b);
    e.R = ohm;
    return e;
}

Element& TestCircuit::capacitor(int a, int b, double farad)
{
    Element& e = add(ElementType::Capacitor, a, b);
    e.C = farad;
    return e;
}

Element& TestCircuit::inductor(int a, int b, double henry, double ohm)
{
    Element& e = add(ElementType::Inductor, a, b);
    e.L = henry;
    e.R = ohm;
    return e;
}

Element& TestCircuit::driver(const std::string& name, int a, int b, const DriverModel& model)
{
    Element& e = add(ElementType::Driver, a, b);
    e.name = name;
    m_parts.back().model = model;

    // The model is sampled once, on the grid as it is now; a later grid change is not followed.
    // The name keys both curves, so each driver needs its own.
    const FrequencyGrid& grid = m_sim.grid();
    ResponseCurve& imp = m_sim.impedanceStore.curve(keys::impedance(name));
    imp.kind = CurveKind::MeasImpedance;
    imp.values.resize(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i)
        imp.values[i] = model.impedance(TwoPi * grid[i]);
    imp.touch();
    e.impCurve = &imp;

    ResponseCurve& gain = m_sim.resultStore.curve(keys::netGain(name));
    gain.kind = CurveKind::NetGain;
    gain.values.assign(grid.size(), Complex());
    e.gainCurve = &gain;
    return e;
}

int TestCircuit::newNode() { return m_nextNode++; }

void TestCircuit::install()
{
    // Without this, a second solve would start from the node numbers the first one left in the
    // records.
    for (const Part& p : m_parts) {
        p.element->nodeA = p.a;
        p.element->nodeB = p.b;
    }
    SolverState& s = m_sim.solver;
    s.currentNetlist = m_list;
    s.hasNetlist = true;
    s.netlistChanged = true;
}

Result<> TestCircuit::solve(bool optimize)
{
    m_sim.setOptimizeCircuit(optimize);
    install();
    return solveCircuit(m_sim);
}

// driverName must have been given to driver(), which creates the curve; until a solve fills it,
// the values are zero.
Complex TestCircuit::gain(const std::string& driverName, std::size_t i) const
{
    return m_sim.resultStore.find(keys::netGain(driverName))->values.at(i);
}

Complex TestCircuit::inputImpedance(std::size_t i) const
{
    return m_sim.impedanceStore.find(keys::inputImpedance())->values.at(i);
}

int stockFilter(TestCircuit& c, bool lowPass, int order, double ohm, double hz, int in)
{
    // Values of the stock Butterworth sections: inductances in mH, capacitances in uF.
    struct Values {
        double series1, shunt1, series2, shunt2;
    };
    const double r = ohm;
    const double f = hz;
    // Rows go by order, columns from input to output. For 8 ohm at 1000 Hz, the second-order
    // low-pass gets 1.80 mH and 14.1 uF. Zeros mark positions that the order does not use and that
    // are not added.
    const Values lp[4] = {
        {1000.0 * r / (6.28 * f), 0, 0, 0},
        {225.1 * r / f, 112500.0 / (r * f), 0, 0},
        {238.7 * r / f, 212200.0 / (r * f), 79.6 * r / f, 0},
        {243.7 * r / f, 250900.0 / (r * f), 172.3 * r / f, 60900.0 / (r * f)},
    };
    const Values hp[4] = {
        {159000.0 / (r * f), 0, 0, 0},
        {112500.0 / (r * f), 225.1 * r / f, 0, 0},
        {106100.0 / (r * f), 119.4 * r / f, 318300.0 / (r * f), 0},
        {104000.0 / (r * f), 100.9 * r / f, 147000.0 / (r * f), 415.9 * r / f},
    };
    // order must be 1 to 4, as it indexes the table directly.
    const Values& v = (lowPass ? lp : hp)[order - 1];
    // Low-pass and high-pass share one ladder with coils and capacitors swapped, so the unit scale
    // (mH or uF) follows the part type.
    auto series = [&](int a, int b, double value) {
        if (lowPass)
            c.inductor(a, b, value * 1e-3, 0.1);
        else
            c.capacitor(a, b, value * 1e-6);
    };
    auto shunt = [&](int a, double value) {
        if (lowPass)
            c.capacitor(a, 0, value * 1e-6);
        else
            c.inductor(a, 0, value * 1e-3, 0.1);
    };
    const int mid = c.newNode();
    series(in, mid, v.series1);
    if (order >= 2)
        shunt(mid, v.shunt1);
    if (order <= 2)
        return mid;
    const int out = c.newNode();
    series(mid, out, v.series2);
    if (order == 4)
        shunt(out, v.shunt2);
    return out;
}

void threeWay(TestCircuit& c)
{
    const int w1 = c.newNode(), w2 = c.newNode(), w3 = c.newNode();
    // Coil and resistor in parallel: about 0.52 ohm at DC, rising towards 4 ohm as the coil
    // blocks.
    c.inductor(1, w1, 3.3e-3, 0.6);
    c.resistor(1, w1, 4.0);
    c.inductor(w1, w2, 2.2e-3, 0.35);
    c.capacitor(w2, 0, 22e-6);
    c.resistor(w2, w3, 6.8);
    c.capacitor(w3, 0, 12e-6);
    c.driver("W", w2, 0);

    const int m1 = c.newNode(), m2 = c.newNode(), m3 = c.newNode(), n1 = c.newNode(), n2 = c.newNode();
    c.capacitor(1, m1, 33e-6);
    c.inductor(m1, 0, 1.5e-3, 0.4);
    c.inductor(m1, m2, 0.47e-3, 0.2);
    c.capacitor(m2, 0, 6.8e-6);
    // The series branch n1, n2 to ground resonates near 3.4 kHz, where it loads m2 with only 3.3 +
    // 0.1 ohm.
    c.resistor(m2, n1, 3.3);
    c.inductor(n1, n2, 0.22e-3, 0.1);
    c.capacitor(n2, 0, 10e-6);
    c.resistor(m2, m3, 2.2);
    c.resistor(m3, 0, 15.0);
    c.driver("M", m3, 0, midrangeModel());

    const int t1 = c.newNode(), t2 = c.newNode(), t3 = c.newNode(), t4 = c.newNode();
    c.capacitor(1, t1, 4.7e-6);
    c.capacitor(1, t1, 2.2e-6);
    c.inductor(t1, 0, 0.33e-3, 0.15);
    c.capacitor(t1, t2, 10e-6);
    c.resistor(t2, t4, 2.2);
    c.resistor(t4, t3, 1.0);
    c.resistor(t3, 0, 6.8);
    c.driver("T", t3, 0, tweeterModel());
}

void randomNetwork(TestCircuit& c, std::uint32_t seed, int sections, bool zeroParts)
{
    std::mt19937 rng(seed);
    // The standard fixes mt19937's raw sequence but not its distributions' results, hence the
    // scaling by hand. Dividing by 2^32 keeps the result below 1. Adding or reordering a draw
    // changes the rest of the network for a seed.
    auto unit = [&rng]() { return rng() / 4294967296.0; };
    // Equal chances per ratio, not per difference: a draw of 0.5 between 0.5 and 50 gives 5. lo
    // must be above 0.
    auto logUniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit()); };
    auto chance = [&](double p) { return unit() < p; };
    int drivers = 0;
    auto passive = [&](int a, int b) {
        // Without zeroParts no number is drawn here, so the same seed gives a different network
        // when the flag changes.
        const bool zero = zeroParts && chance(0.1);
        switch (rng() % 3) {
        case 0: c.resistor(a, b, zero ? 0.0 : logUniform(0.5, 50.0)); break;
        case 1: c.capacitor(a, b, zero ? 0.0 : logUniform(1e-6, 200e-6)); break;
        default:
            if (zero)
                c.inductor(a, b, 0.0, 0.0);
            else
                c.inductor(a, b, logUniform(0.05e-3, 10e-3), unit());
            break;
        }
    };
    auto driver = [&](int a, int b) {
        DriverModel m;
        m.Re = logUniform(3.0, 7.0);
        m.Le = logUniform(0.02e-3, 1e-3);
        m.Rms = logUniform(5.0, 50.0);
        m.Cms = logUniform(20e-6, 500e-6);
        m.Lms = 1.0 / (std::pow(TwoPi * logUniform(30.0, 1500.0), 2) * m.Cms);
        c.driver("D" + std::to_string(++drivers), a, b, m);
    };

    int previous = 1;
    // -1 rules out a bridge in the first section, which has no earlier node to reach back to.
    int beforePrevious = -1;
    for (int s = 0; s < sections; ++s) {
        int node = previous;
        int lastFrom = previous;
        const int run = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < run; ++k) {
            const int next = c.newNode();
            // The last part of a run is always passive, so a run of one never holds a series
            // driver.
            if (chance(0.1) && k + 1 < run)
                driver(node, next);
            else
                passive(node, next);
            lastFrom = node;
            node = next;
        }
        if (chance(0.3))
            passive(lastFrom, node); // parallel to the last series part
        const int shunts = 1 + static_cast<int>(rng() % 2);
        for (int k = 0; k < shunts; ++k) {
            const double pick = unit();
            if (pick < 0.3) {
                driver(node, 0);
            } else if (pick < 0.6) {
                const int mid = c.newNode();
                passive(node, mid);
                passive(mid, 0);
            } else {
                passive(node, 0);
                if (chance(0.3))
                    passive(node, 0);
            }
        }
        // Spans two sections: in the third, it links the first section's output to the third's.
        if (beforePrevious > 0 && chance(0.25))
            passive(beforePrevious, node); // bridge
        beforePrevious = previous;
        previous = node;
    }
    // Guarantees at least one driver; with 0 sections it sits directly across node 1 and ground.
    driver(previous, 0);
}

} // namespace test
} // namespace qb
