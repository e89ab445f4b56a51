#include "StockSections.h"

#include "SchematicItems.h"

#include <cmath>

namespace qb {

namespace {

// DC resistance of the inductors of the filter and parallel RLC sections, ohm.
constexpr double CoilResistance = 0.1;
constexpr double TwoPi = 6.283185307179586;

TemplateEntry part(ItemKind kind, int orientation, int row, int col)
{
    TemplateEntry e;
    e.kind = kind;
    e.orientation = orientation;
    e.row = row;
    e.col = col;
    return e;
}

TemplateEntry ground(int row, int col)
{
    TemplateEntry e;
    e.kind = ItemKind::Ground;
    e.row = row;
    e.col = col;
    return e;
}

TemplateEntry wire(int row, int col, int endRow, int endCol)
{
    TemplateEntry e;
    e.kind = ItemKind::Wire;
    e.row = row;
    e.col = col;
    e.endRow = endRow;
    e.endCol = endCol;
    return e;
}

// Sets the value of a filter component: millihenry (with the coil resistance) for an
// inductor, microfarad for a capacitor.
void setFilterValue(TemplateEntry& e, double value)
{
    if (e.kind == ItemKind::Inductor) {
        e.l = value;
        e.r = CoilResistance;
    } else {
        e.c = value;
    }
}

// Coefficients of one alignment by template entry: an inductor gets k * R / f millihenry, a
// capacitor k / (R * f) microfarad. Coefficients of entries beyond the count are 0.
struct Alignment {
    int count;
    double first; // entry 0
    double second; // entry 1
    double third; // entry 5
    double fourth; // entry 7
};

// Series inductors on the top row, shunt capacitors to ground (swapped for the high-pass),
// filled up to the alignment's count; index 0 ... 5 as in the header.
SectionTemplate ladder(bool highPass, int index, double R, double f)
{
    static const Alignment lowPassTable[6] = {
        {1, 0.0, 0.0, 0.0, 0.0}, // first-order coefficient below
        {5, 225.1, 112500, 0.0, 0.0},      {5, 318.3, 79600, 0.0, 0.0},   {7, 238.7, 212200, 79.6, 0.0},
        {11, 243.7, 250900, 172.3, 60900}, {11, 300, 253300, 150, 56300},
    };
    static const Alignment highPassTable[6] = {
        {1, 159000, 0.0, 0.0, 0.0},      {5, 112500, 225.1, 0.0, 0.0},       {5, 79600, 318.3, 0.0, 0.0},
        {7, 106100, 119.4, 318300, 0.0}, {11, 104000, 100.9, 147000, 415.9}, {11, 84400, 100, 168800, 450.1},
    };
    if (index < 0 || index > 5)
        return {};
    const Alignment& a = highPass ? highPassTable[index] : lowPassTable[index];
    const ItemKind seriesKind = highPass ? ItemKind::Capacitor : ItemKind::Inductor;
    const ItemKind shuntKind = highPass ? ItemKind::Inductor : ItemKind::Capacitor;
    auto value = [&](ItemKind kind, double k) { return kind == ItemKind::Inductor ? k * R / f : k / (R * f); };

    SectionTemplate t = {
        part(seriesKind, 0, 0, 0), part(shuntKind, 1, 2, 2), ground(4, 2),
        wire(0, 1, 0, 2),          wire(0, 2, 1, 2),         part(seriesKind, 0, 0, 4),
        wire(0, 2, 0, 3),          part(shuntKind, 1, 2, 6), ground(4, 6),
        wire(0, 5, 0, 6),          wire(0, 6, 1, 6),
    };
    const double first = !highPass && index == 0 ? 1000 * R / (6.28 * f) : value(seriesKind, a.first);
    setFilterValue(t[0], first);
    setFilterValue(t[1], value(shuntKind, a.second));
    setFilterValue(t[5], value(seriesKind, a.third));
    setFilterValue(t[7], value(shuntKind, a.fourth));
    t.resize(static_cast<std::size_t>(a.count));
    return t;
}

} // namespace

SectionTemplate lowPassTemplate(int index, double R, double f) { return ladder(false, index, R, f); }

SectionTemplate highPassTemplate(int index, double R, double f) { return ladder(true, index, R, f); }

SectionTemplate seriesRlcTemplate(double f0, double Q, double R)
{
    const double w = TwoPi * f0;
    const double L = Q * R / w; // henry
    const double C = 1.0 / (w * w * L); // farad
    SectionTemplate t = {
        part(ItemKind::Resistor, 1, -2, 0),
        part(ItemKind::Inductor, 1, 0, 0),
        part(ItemKind::Capacitor, 1, 2, 0),
    };
    t[0].r = R;
    t[1].l = 1000 * L;
    t[2].c = 1000000 * C;
    return t;
}

SectionTemplate parallelRlcTemplate(double f0, double Q, double R)
{
    const double w = TwoPi * f0;
    const double L = R / (Q * w); // henry
    const double C = 1.0 / (w * w * L); // farad
    SectionTemplate t = {
        part(ItemKind::Resistor, 0, -2, 0),
        part(ItemKind::Inductor, 0, 0, 0),
        part(ItemKind::Capacitor, 0, 2, 0),
        wire(-2, -2, 2, -2),
        wire(-2, 2, 2, 2),
        wire(-2, -2, -2, -1),
        wire(0, -2, 0, -1),
        wire(2, -2, 2, -1),
        wire(-2, 1, -2, 2),
        wire(0, 1, 0, 2),
        wire(2, 1, 2, 2),
    };
    t[0].r = R;
    t[1].l = 1000 * L;
    t[1].r = CoilResistance;
    t[2].c = 1000000 * C;
    return t;
}

bool hasFiniteValues(const SectionTemplate& section)
{
    for (const TemplateEntry& e : section) {
        if (!std::isfinite(e.r) || !std::isfinite(e.l) || !std::isfinite(e.c))
            return false;
    }
    return true;
}

} // namespace qb
