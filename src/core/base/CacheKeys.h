#pragma once

#include <cstdint>
#include <cstring>

namespace qb {

// Words of a cache key, which tells whether computing something again would give the same:
// a double's bits (so that -0, NaN and every last digit count as they are) and where an
// object lies.
inline std::uint64_t bitsOf(double v)
{
    std::uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

inline std::uint64_t addressOf(const void* p)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
}

} // namespace qb
