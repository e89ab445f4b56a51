#pragma once

#include "ItemKind.h"

#include <QLocale>
#include <QString>

namespace qb {

// What a part's value measures.
enum class Quantity { Resistance, Capacitance, Inductance };

// The unit a value is typed and stored in (ohm, microfarad, millihenry), the factors between it
// and the netlist's SI value (ohm, farad, henry): si = typed * toSi, typed = si * fromSi (both
// products, so a value turned to SI and back is what every caller computes), and the least and
// most a value other than 0 may be. Beyond them the solve cannot stay exact beside the other
// parts; 0 is exact (a short, or a capacitor that is not there).
struct PartUnit {
    const char* symbol;
    double toSi;
    double fromSi;
    double least;
    double most;
};

constexpr PartUnit unitOf(Quantity q)
{
    switch (q) {
    case Quantity::Capacitance: return {"uF", 1e-6, 1e6, 1e-6, 1e6}; // 1 pF to 1 F
    case Quantity::Inductance: return {"mH", 1e-3, 1e3, 1e-6, 1e6}; // 1 nH to 1 kH
    default: return {"ohm", 1.0, 1.0, 1e-6, 1e9}; // 1 micro-ohm to 1 gigaohm
    }
}

// The quantity of a part's main value: resistance of resistors (and of the source),
// capacitance of capacitors, inductance of inductors.
constexpr Quantity mainQuantity(ItemKind kind)
{
    return kind == ItemKind::Capacitor ? Quantity::Capacitance
        : kind == ItemKind::Inductor   ? Quantity::Inductance
                                       : Quantity::Resistance;
}

constexpr PartUnit mainValueUnit(ItemKind kind) { return unitOf(mainQuantity(kind)); }

// Why a number (in the quantity's unit) cannot be a part's value, as a phrase ("below 1e-06 ohm
// (0 is a short)"); empty when it can.
QString partValueProblem(Quantity q, double typed);

// Why typed text cannot be taken as a value of the quantity, as a short sentence that says
// what is accepted ("Not a number: write 4.7 with a point"); empty when it can, and for empty
// text. Numbers are read as parseNumber reads them in locale.
QString typedValueProblem(const QString& text, Quantity q, const QLocale& locale = QLocale());

// The same for any number in the unit: empty when text reads as a finite number, else what is
// wrong and what would be taken (empty text is not a number here).
QString typedNumberProblem(const QString& text, const QString& unit, const QLocale& locale = QLocale());

} // namespace qb
