#pragma once

namespace qb {

// What a schematic item is. The parts (resistor to source) are consecutive.
enum class ItemKind : int {
    None = 0, // an unknown letter in a project file
    Wire = 1,
    Junction = 2,
    Ground = 3,
    Resistor = 4,
    Capacitor = 5,
    Inductor = 6,
    Driver = 7,
    Source = 8,
};

} // namespace qb
