#pragma once

#include "Plane.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// The columns of one angle in a multi-angle table.
struct AngleColumns {
    std::string angle; // "%g" label of the angle in degrees
    std::optional<Plane> plane; // when the column names say so
    int level = -1; // column index of the level
    int phase = -1; // column index of the phase, -1 when the table has none for this angle
};

enum class AngleHeader {
    None, // not every column after the first names an angle
    Angles, // `columns` holds one entry per angle, in the order of the level columns
    Inconsistent // every column names an angle but they do not pair up; `problem` says why
};

// Reads the angle of every column after the first (the frequency) from its name. A name
// holds one number, the angle in degrees (at most 360 either way; below -180 it is taken a
// turn up, as the readers take angles from -180 to 360), with optional words around
// it: a degree sign or "deg" ("0deg", "-15°", "H 30"), a plane ("H", "hor", "V", "vertical"),
// "angle", "polar", "at", "off", "axis", and, when levels and phases come in separate columns,
// a unit or kind ("0 dB" / "0 deg", "SPL 15°" / "Phase 15°"). "On axis" is 0 degrees, and so is
// a level or phase name without a number ("spl_db") when other names give angles. When any
// name says dB, level or phase, a name with only a degree word is the phase of its angle
// ("0 dB;0 deg"); otherwise every column is the level of its angle ("0deg;15deg").
AngleHeader readAngleHeader(const std::vector<std::string>& names, std::vector<AngleColumns>& columns,
                            QString& problem);

// The angle a curve's title names ("On-Axis", "10°", "H -30"): its label and plane (none when
// the title names none). False when the title is no angle ("Listening Window").
bool readAngleTitle(std::string_view title, std::string& label, std::optional<Plane>& plane);

// What a column's name says it holds, from its words.
enum class ColumnRole {
    Other,
    Frequency, // "Freq", "Frequency (Hz)", "freq_hz", "Hz"
    Phase, // "Phase", "Phase(deg)", "deg", "°", "Angle": a phase word and no number
};
ColumnRole columnRole(std::string_view name);

} // namespace qb
