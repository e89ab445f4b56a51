#pragma once

#include "ResponseStore.h"

#include <vector>

namespace qb {

struct PlotState;

// Which curves of a store each kind of view shows (the views' acceptCurve rules).

// Frequency response view: measured, net and total responses of the view's plane, net and
// total ones only while showDrivers / showTotal; with polarFilter and an angle selected, only
// curves of that angle.
bool acceptFrCurve(const PlotState& s, const ResponseCurve& c);
// Impedance view: driver impedances while showDrivers, the input impedance while showTotal.
bool acceptImpCurve(const PlotState& s, const ResponseCurve& c);
// Gain view: network gains.
bool acceptGainCurve(const PlotState& s, const ResponseCurve& c);
// Time view: time series of the view's plane.
bool acceptTimeCurve(const PlotState& s, const ResponseCurve& c);
// The rule of the state's viewKind.
bool acceptCurveOfKind(const PlotState& s, const ResponseCurve& c);

// The display blocks of the store's valid curves that accept takes, in key order.
template <typename Accept>
std::vector<const DisplayBlock*> collectCurves(const ResponseStore& store, Accept&& accept)
{
    std::vector<const DisplayBlock*> out;
    for (const auto& entry : store.curves())
        if (entry.second.valid && accept(entry.second))
            out.push_back(&entry.second.display);
    return out;
}

} // namespace qb
