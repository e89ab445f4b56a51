#pragma once

#include "ItemKind.h"

#include <vector>

namespace qb {

// One item of a stock section, positioned relative to the placement point.
struct TemplateEntry {
    ItemKind kind = ItemKind::None; // wire, ground, resistor, capacitor or inductor; others are skipped
    int orientation = 0; // components: quarter turns the part must have
    int row = 0; // offset of the item (a wire's first end)
    int col = 0;
    int endRow = 0; // wires: offset of the second end
    int endCol = 0;
    double r = 0.0; // ohm (an inductor's DC resistance)
    double l = 0.0; // millihenry
    double c = 0.0; // microfarad
};

using SectionTemplate = std::vector<TemplateEntry>;

// Filter alignments by combo-box index: 0 "1st order Butterworth", 1 "2nd order Butterworth",
// 2 "2nd order Linkwitz-Riley", 3 "3rd order Butterworth", 4 "4th order Butterworth",
// 5 "4th order Linkwitz-Riley". R in ohm, f in Hz. Empty for an index outside 0 ... 5.
SectionTemplate lowPassTemplate(int index, double R, double f);
SectionTemplate highPassTemplate(int index, double R, double f);
// Series and parallel RLC networks for a centre frequency f0 (Hz), quality Q and resistance R.
SectionTemplate seriesRlcTemplate(double f0, double Q, double R);
SectionTemplate parallelRlcTemplate(double f0, double Q, double R);
// False when a value of the section is infinite or undefined (a zero frequency, quality or
// resistance yields such values); such a section must not reach the schematic.
bool hasFiniteValues(const SectionTemplate& section);

} // namespace qb
