#pragma once

// Short vectors of doubles (GCC/Clang extensions) and the helpers that let one template serve
// every lane width: two lanes with the baseline instruction set, four where the processor has
// AVX2 and FMA, eight where it has AVX-512. A plain double is the one-lane case used for loop
// remainders. Code instantiates its templates once per width inside functions marked with the
// matching target attribute and picks one at run time with simdLanes().

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QB_SIMD_X86 1
#endif
#define QB_SIMD_INLINE inline __attribute__((always_inline))

namespace qb::simd {

using V2 = double __attribute__((vector_size(16)));
using I2 = std::int64_t __attribute__((vector_size(16)));
#ifdef QB_SIMD_X86
using V4 = double __attribute__((vector_size(32)));
using V8 = double __attribute__((vector_size(64)));
using I4 = std::int64_t __attribute__((vector_size(32)));
using I8 = std::int64_t __attribute__((vector_size(64)));
#endif

// The widest lane count the processor runs, within maxLanes (8, 4 or 2).
inline int simdLanes(int maxLanes)
{
#ifdef QB_SIMD_X86
    // Initialised explicitly: this may run inside a static constructor.
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (maxLanes >= 8 && avx2 && __builtin_cpu_supports("avx512f"))
        return 8;
    if (maxLanes >= 4 && avx2)
        return 4;
#else
    (void)maxLanes;
#endif
    return 2;
}

template <typename T>
constexpr int lanes()
{
    return static_cast<int>(sizeof(T) / sizeof(double));
}

// The next narrower type, for loop remainders.
template <typename V>
struct Narrower;
template <>
struct Narrower<V2> {
    using type = double;
};
#ifdef QB_SIMD_X86
template <>
struct Narrower<V4> {
    using type = V2;
};
template <>
struct Narrower<V8> {
    using type = V4;
};
#endif

// The 64-bit integer type with the lanes of T, for bit operations on doubles.
template <typename T>
struct LaneBits;
template <>
struct LaneBits<double> {
    using type = std::int64_t;
};
template <>
struct LaneBits<V2> {
    using type = I2;
};
#ifdef QB_SIMD_X86
template <>
struct LaneBits<V4> {
    using type = I4;
};
template <>
struct LaneBits<V8> {
    using type = I8;
};
#endif

template <typename T>
QB_SIMD_INLINE void load(T& v, const double* p)
{
    std::memcpy(&v, p, sizeof v);
}
template <typename T>
QB_SIMD_INLINE void store(double* p, const T& v)
{
    std::memcpy(p, &v, sizeof v);
}

// The same bits as another type of the same size.
template <typename To, typename From>
QB_SIMD_INLINE To bitCast(const From& v)
{
    static_assert(sizeof(To) == sizeof(From), "bitCast needs types of one size");
    To t;
    std::memcpy(&t, &v, sizeof t);
    return t;
}

// c in every lane.
template <typename T>
QB_SIMD_INLINE T splat(double c)
{
    return T{} + c;
}

// Lane-wise choice: a where mask is set (a comparison of the same lanes), else b.
template <typename M, typename T>
QB_SIMD_INLINE T select(const M& mask, const T& a, const T& b)
{
    return mask ? a : b;
}

// One lane, read in registers.
template <typename T>
QB_SIMD_INLINE double lane(const T& v, int l)
{
    return v[l];
}
QB_SIMD_INLINE double lane(double v, int) { return v; }

// Whether any lane of a comparison's mask is set.
QB_SIMD_INLINE bool anyLane(bool m) { return m; }
template <typename M>
QB_SIMD_INLINE bool anyLane(const M& m)
{
    bool any = false;
    for (int l = 0; l < static_cast<int>(sizeof m / sizeof m[0]); ++l)
        any = any || m[l] != 0;
    return any;
}

// Splits the pairs (re, im) held in a then b into their real and imaginary lanes.
QB_SIMD_INLINE void deinterleave(double& re, double& im, double a, double b)
{
    re = a;
    im = b;
}
QB_SIMD_INLINE void deinterleave(V2& re, V2& im, const V2& a, const V2& b)
{
    re = __builtin_shufflevector(a, b, 0, 2);
    im = __builtin_shufflevector(a, b, 1, 3);
}
#ifdef QB_SIMD_X86
QB_SIMD_INLINE void deinterleave(V4& re, V4& im, const V4& a, const V4& b)
{
    re = __builtin_shufflevector(a, b, 0, 2, 4, 6);
    im = __builtin_shufflevector(a, b, 1, 3, 5, 7);
}
QB_SIMD_INLINE void deinterleave(V8& re, V8& im, const V8& a, const V8& b)
{
    re = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
    im = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
}
#endif

// The inverse of deinterleave: pairs (first, second) into a then b.
QB_SIMD_INLINE void interleave(double& a, double& b, double first, double second)
{
    a = first;
    b = second;
}
QB_SIMD_INLINE void interleave(V2& a, V2& b, const V2& first, const V2& second)
{
    a = __builtin_shufflevector(first, second, 0, 2);
    b = __builtin_shufflevector(first, second, 1, 3);
}
#ifdef QB_SIMD_X86
QB_SIMD_INLINE void interleave(V4& a, V4& b, const V4& first, const V4& second)
{
    a = __builtin_shufflevector(first, second, 0, 4, 1, 5);
    b = __builtin_shufflevector(first, second, 2, 6, 3, 7);
}
QB_SIMD_INLINE void interleave(V8& a, V8& b, const V8& first, const V8& second)
{
    a = __builtin_shufflevector(first, second, 0, 8, 1, 9, 2, 10, 3, 11);
    b = __builtin_shufflevector(first, second, 4, 12, 5, 13, 6, 14, 7, 15);
}
#endif

} // namespace qb::simd
