#pragma once

#include "DriverPlacement.h"

#include <string>
#include <vector>

namespace qb {

struct ResponseCurve;

enum class ElementType : int {
    None = 0,
    Driver = 1,
    Resistor = 2,
    Capacitor = 3,
    Inductor = 4, // series R and L
    SeriesGroup = 5,
    ParallelGroup = 6,
};

// One netlist element between two nodes. Values in ohm, farad and henry.
struct Element {
    ElementType type = ElementType::None;
    double R = 0.0;
    double C = 0.0;
    double L = 0.0;
    std::vector<Element*> members; // group members (types 5 and 6), not owned
    ResponseCurve* gainCurve = nullptr;
    ResponseCurve* impCurve = nullptr;
    int nodeA = 0;
    int nodeB = 0;
    char polarity = '+';
    DriverPlacement placement; // drivers only
    std::string name = "--"; // at most 31 characters

    int memberCount() const { return static_cast<int>(members.size()); }
};

} // namespace qb
