#pragma once

#include "Element.h"
#include "ResponseStore.h"
#include "Problem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qb {

class Simulation;

namespace test {

// Lumped electrical model of a driver: Re + j w Le in series with the parallel Rms, Lms, Cms
// of its motional impedance (ohm, henry, farad). The defaults are a woofer resonating near
// 40 Hz.
struct DriverModel {
    double Re = 5.6;
    double Le = 0.5e-3;
    double Rms = 30.0;
    double Lms = 40e-3;
    double Cms = 400e-6;

    Complex impedance(double omega) const;
};
DriverModel tweeterModel(); // resonance near 800 Hz
DriverModel midrangeModel(); // resonance near 100 Hz

// A netlist built by hand for the solver: owns its element records; each driver gets an
// impedance curve sampled from its model (impedance store) and a gain curve (result store).
class TestCircuit {
public:
    // One part as added, with its pins as given (the solver renumbers the records' nodes).
    struct Part {
        Element* element = nullptr;
        int a = 0;
        int b = 0;
        DriverModel model; // drivers only
    };

    explicit TestCircuit(Simulation& sim);
    TestCircuit(const TestCircuit&) = delete;
    TestCircuit& operator=(const TestCircuit&) = delete;
    ~TestCircuit();

    Element& resistor(int a, int b, double ohm);
    Element& capacitor(int a, int b, double farad);
    Element& inductor(int a, int b, double henry, double ohm = 0.0);
    Element& driver(const std::string& name, int a, int b, const DriverModel& model = DriverModel());

    // A node number not used yet (above 1).
    int newNode();

    // Restores every record's pins and hands the list to the solver as a freshly checked
    // netlist (netlistChanged set).
    void install();
    // install() with OptimizeCircuit set as given, then solveCircuit(); its result.
    Result<> solve(bool optimize);

    Simulation& sim() const { return m_sim; }
    const std::vector<Part>& parts() const { return m_parts; }
    std::vector<Element*>& elements() { return m_list; }
    // The solved gain of a driver and the input impedance at grid index i.
    Complex gain(const std::string& driverName, std::size_t i) const;
    Complex inputImpedance(std::size_t i) const;

private:
    Element& add(ElementType type, int a, int b);

    Simulation& m_sim;
    std::vector<std::unique_ptr<Element>> m_owned;
    std::vector<Element*> m_list;
    std::vector<Part> m_parts;
    int m_nextNode = 2;
};

// Adds a stock low- or high-pass section of order 1 ... 4 (Butterworth) for a nominal
// resistance in ohm and a crossover frequency in Hz between node `in` and a new node, series
// parts along the top and shunt parts to ground; returns the output node.
int stockFilter(TestCircuit& c, bool lowPass, int order, double ohm, double hz, int in);

// A three-way: woofer "W" behind a baffle-step L||R and a second-order low-pass with an
// impedance-correcting RC, midrange "M" behind a band-pass with a series-RLC notch and an
// attenuator, tweeter "T" behind a third-order high-pass and an L-pad; 22 passive parts.
void threeWay(TestCircuit& c);

// A random ladder with bridges of `sections` sections: series runs of R, L (with DC
// resistance) and C, shunt parts (also several on one node pair), drivers across shunt nodes
// and in series, bridges across sections. With `zeroParts` some parts are 0 ohm resistors,
// inductors of 0 H and 0 ohm, or capacitors of 0 F. The same seed gives the same network.
void randomNetwork(TestCircuit& c, std::uint32_t seed, int sections, bool zeroParts = false);

} // namespace test
} // namespace qb
