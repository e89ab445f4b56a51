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

// Resistors, capacitors and inductors: the parts whose values a tweak, the optimiser and a
// tolerance vary.
inline bool isTweakable(ItemKind kind)
{
    return kind == ItemKind::Resistor || kind == ItemKind::Capacitor || kind == ItemKind::Inductor;
}

} // namespace qb
