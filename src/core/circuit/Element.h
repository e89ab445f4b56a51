#pragma once

#include <string>
#include <vector>

namespace qb {

struct ResponseCurve;

enum ElementType : int {
    ElemDriver = 1,
    ElemResistor = 2,
    ElemCapacitor = 3,
    ElemInductor = 4,   // series R and L
    ElemSeriesGroup = 5,
    ElemParallelGroup = 6,
};

// One netlist element between two nodes. Values in ohm, farad and henry.
struct Element {
    int type = 0;
    double R = 0.0;
    double C = 0.0;
    double L = 0.0;
    std::vector<Element*> members; // group members (types 5 and 6), not owned
    ResponseCurve* measCurve = nullptr;
    ResponseCurve* netCurve = nullptr;
    ResponseCurve* gainCurve = nullptr;
    ResponseCurve* impCurve = nullptr;
    int nodeA = 0;
    int nodeB = 0;
    char polarity = '+';
    std::string name = "--"; // at most 31 characters

    int memberCount() const { return static_cast<int>(members.size()); }
};

} // namespace qb
