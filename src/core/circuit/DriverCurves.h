#pragma once

#include "ResponseStore.h"

#include <string>

namespace qb {

class Simulation;

// Copies of one driver's measured curves ("name@..." keys of the measurement and impedance
// stores): the data that the driver dialog and the deletion of a driver change, kept so that
// such a change can be taken back.
struct DriverCurves {
    std::string name;
    ResponseStore::Map measured;
    ResponseStore::Map impedance;
};

DriverCurves copyDriverCurves(const Simulation& sim, const std::string& name);

// Puts the copies back in place of whatever curves the driver has now; its results leave the
// result store, and the next recalculation with rebuild makes them again from the copies.
void restoreDriverCurves(Simulation& sim, const DriverCurves& curves);

// Whether two sets hold the same curves: keys, kinds, values, colours and source files.
bool sameCurves(const DriverCurves& a, const DriverCurves& b);

} // namespace qb
