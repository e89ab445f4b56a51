#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace qb {

// Size of the blocks a core's cache keeps and hands between cores (two lines of 64 bytes,
// which some cores fetch in pairs).
constexpr std::size_t CacheBlock = 128;

// Allocates whole cache blocks on their own: data that one thread writes over and over
// never shares a block with data of another thread, which would pass the block back and
// forth between their cores at every write.
template <typename T>
struct LineAllocator {
    using value_type = T;
    LineAllocator() = default;
    template <typename U>
    LineAllocator(const LineAllocator<U>&) noexcept
    { }

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = (n * sizeof(T) + CacheBlock - 1) / CacheBlock * CacheBlock;
        return static_cast<T*>(::operator new(bytes, std::align_val_t(CacheBlock)));
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t(CacheBlock)); }

    template <typename U>
    bool operator==(const LineAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const LineAllocator<U>&) const noexcept
    {
        return false;
    }
};

// A vector whose elements share cache blocks with nothing else.
template <typename T>
using LineVector = std::vector<T, LineAllocator<T>>;

} // namespace qb
