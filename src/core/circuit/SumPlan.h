#pragma once

#include "Plane.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qb {

struct ResponseCurve;

// One angle of a plane's sums: the curves it reads and writes, found or created beforehand, so
// that the planes can be summed side by side without touching the stores.
struct AngleSum {
    std::size_t index = 0; // in the plane's total angle list
    double angle = 0.0;
    // Null where some driver has no response at the angle: its drivers' nets are computed, no
    // total is summed.
    ResponseCurve* total = nullptr;
    std::vector<std::size_t> drivers; // solver driver indices of the entries below
    std::vector<const ResponseCurve*> measured; // by entry
    std::vector<ResponseCurve*> nets; // by entry
};

// The angles of a plane's sums as last planned, kept with what they were planned from: a
// slider step sums the same curves again without looking each one up by its key.
struct SumPlan {
    std::vector<std::string> from; // what the plan was made from (see Recalc.cpp)
    std::vector<AngleSum> angles;
    // The angles whose total is not summed, each with the drivers that have no response there
    // ("H7.5 (Tweeter)"); empty when every angle is summed.
    std::vector<std::string> unsummed;
};

} // namespace qb
