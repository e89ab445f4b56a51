#pragma once

#include <array>
#include <optional>

namespace qb {

// The two planes in which a driver is measured: horizontal (angles towards +x) and vertical
// (towards +y).
enum class Plane : unsigned char { H, V };

// Both planes, horizontal first: the order of every per-plane loop and list.
constexpr std::array<Plane, 2> BothPlanes = {Plane::H, Plane::V};

// The letter that stands for the plane in curve keys ("@H30"), reports ("H-170") and notes:
// 'H' or 'V'.
constexpr char planeLetter(Plane p) { return p == Plane::V ? 'V' : 'H'; }

// The lower-case letter of the plane in converted file names ("woofer_v30.frd"): 'h' or 'v'.
constexpr char planeFileLetter(Plane p) { return p == Plane::V ? 'v' : 'h'; }

// The plane a key letter stands for: 'H' or 'V' (upper case only, as keys hold it), else none.
constexpr std::optional<Plane> planeFromLetter(char c)
{
    if (c == 'H')
        return Plane::H;
    if (c == 'V')
        return Plane::V;
    return std::nullopt;
}

} // namespace qb
