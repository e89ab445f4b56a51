#pragma once

#include "ItemKind.h"

namespace qb {

// The unit a part's value is typed and stored in (ohm, microfarad, millihenry), and the factors
// between it and the netlist's SI value (ohm, farad, henry): si = typed * toSi, typed = si *
// fromSi. Both are products, so a value turned to SI and back is what every caller computes.
struct PartUnit {
    const char* symbol;
    double toSi;
    double fromSi;
};

// The unit of a part's main value: resistance of resistors (and of the source), capacitance of
// capacitors, inductance of inductors.
constexpr PartUnit mainValueUnit(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Capacitor: return {"uF", 1e-6, 1e6};
    case ItemKind::Inductor: return {"mH", 1e-3, 1e3};
    default: return {"ohm", 1.0, 1.0};
    }
}

} // namespace qb
