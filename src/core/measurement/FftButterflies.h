/*
 * Transforms 2, 3, 4, 5, 8 or 10 complex values held as separate real and imaginary arrays, and
 * supplies the lane shuffles used around such transforms. Element n of r and i is the n-th input
 * of a transform, and with a vector type each lane carries its own independent transform. Results
 * replace the inputs in natural order, without scaling. Lengths 8 and 10 copy their inputs into
 * two halves, run the length 4 or 5 butterfly on each and combine the results.
 */
#pragma once

// Building blocks of MixFft: the fixed-radix butterflies written once for any lane width
// (engine/SimdLanes.h). Only MixFft.cpp includes this.

#include "SimdLanes.h"

namespace qb::fftdetail {

using namespace qb::simd;

#ifdef QB_SIMD_X86
// The lanes 0 ... 3 and 4 ... 7.
QB_SIMD_INLINE void split(const V8& v, V4& low, V4& high)
{
    low = __builtin_shufflevector(v, v, 0, 1, 2, 3);
    high = __builtin_shufflevector(v, v, 4, 5, 6, 7);
}
#endif

// Square transpose: out[l] lane b = in[b] lane l.
QB_SIMD_INLINE void transpose(V2* out, const V2* in)
{
    // out must not overlap in: out[0] is stored before in[0] and in[1] are read again for out[1].
    out[0] = __builtin_shufflevector(in[0], in[1], 0, 2);
    out[1] = __builtin_shufflevector(in[0], in[1], 1, 3);
}
#ifdef QB_SIMD_X86
QB_SIMD_INLINE void transpose(V4* out, const V4* in)
{
    // Works in two stages: t0 to t3 pair up lanes of neighbouring rows, then the halves are
    // joined. t0 holds lanes 0 and 2 of in[0] and in[1], so out[0] takes its low half and out[2]
    // its high half.
    const V4 t0 = __builtin_shufflevector(in[0], in[1], 0, 4, 2, 6);
    const V4 t1 = __builtin_shufflevector(in[0], in[1], 1, 5, 3, 7);
    const V4 t2 = __builtin_shufflevector(in[2], in[3], 0, 4, 2, 6);
    const V4 t3 = __builtin_shufflevector(in[2], in[3], 1, 5, 3, 7);
    out[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    out[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    out[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}
#endif

// One lane has no order to reverse; the overload lets code templated on the lane type also run
// with plain doubles.
QB_SIMD_INLINE void reverse(double&) { }
QB_SIMD_INLINE void reverse(V2& v) { v = __builtin_shufflevector(v, v, 1, 0); }
#ifdef QB_SIMD_X86
QB_SIMD_INLINE void reverse(V4& v) { v = __builtin_shufflevector(v, v, 3, 2, 1, 0); }
QB_SIMD_INLINE void reverse(V8& v) { v = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0); }
#endif

// ---- Fixed-radix butterflies: the exact length-P DFT with the negative exponent, in place.

template <int P>
struct Butterfly;

template <>
struct Butterfly<2> {
    template <typename T>
    static QB_SIMD_INLINE void run(T* r, T* i)
    {
        // The differences are taken first because the sums overwrite r[0] and i[0].
        const T tr = r[0] - r[1], ti = i[0] - i[1];
        r[0] += r[1];
        i[0] += i[1];
        r[1] = tr;
        i[1] = ti;
    }
};

template <>
struct Butterfly<3> {
    template <typename T>
    static QB_SIMD_INLINE void run(T* r, T* i)
    {
        constexpr double S = 0.86602540378443864676; // sin(2 pi / 3)
        const T tr = r[1] + r[2], ti = i[1] + i[2];
        const T dr = S * (r[1] - r[2]), di = S * (i[1] - i[2]);
        // Uses cos(2 pi / 3) = -0.5 and must read r[0] and i[0] before the sums go in. Real inputs
        // 1, 2, 3 give mr = -1.5 and dr = -0.866, so result 1 is -1.5 + 0.866i.
        const T mr = r[0] - 0.5 * tr, mi = i[0] - 0.5 * ti;
        r[0] += tr;
        i[0] += ti;
        r[1] = mr + di;
        i[1] = mi - dr;
        r[2] = mr - di;
        i[2] = mi + dr;
    }
};

template <>
struct Butterfly<4> {
    template <typename T>
    static QB_SIMD_INLINE void run(T* r, T* i)
    {
        // Real inputs 1, 2, 3, 4 give a = 4, b = -2, c = 6, d = -2, hence the results 10, -2 + 2i,
        // -2, -2 - 2i.
        const T ar = r[0] + r[2], ai = i[0] + i[2];
        const T br = r[0] - r[2], bi = i[0] - i[2];
        const T cr = r[1] + r[3], ci = i[1] + i[3];
        const T dr = r[1] - r[3], di = i[1] - i[3];
        r[0] = ar + cr;
        i[0] = ai + ci;
        r[2] = ar - cr;
        i[2] = ai - ci;
        r[1] = br + di; // b - i d
        i[1] = bi - dr;
        r[3] = br - di;
        i[3] = bi + dr;
    }
};

template <>
struct Butterfly<5> {
    template <typename T>
    static QB_SIMD_INLINE void run(T* r, T* i)
    {
        constexpr double C1 = 0.30901699437494742410; // cos(2 pi / 5)
        constexpr double C2 = -0.80901699437494742410; // cos(4 pi / 5)
        constexpr double S1 = 0.95105651629515357212; // sin(2 pi / 5)
        constexpr double S2 = 0.58778525229247312917; // sin(4 pi / 5)
        const T t1r = r[1] + r[4], t1i = i[1] + i[4];
        const T t2r = r[2] + r[3], t2i = i[2] + i[3];
        const T d1r = r[1] - r[4], d1i = i[1] - i[4];
        const T d2r = r[2] - r[3], d2i = i[2] - i[3];
        // Inputs n and 5 - n share a cosine and have opposite sines, so their sums take the
        // cosines and their differences the sines.
        const T a1r = r[0] + C1 * t1r + C2 * t2r, a1i = i[0] + C1 * t1i + C2 * t2i;
        const T a2r = r[0] + C2 * t1r + C1 * t2r, a2i = i[0] + C2 * t1i + C1 * t2i;
        const T b1r = S1 * d1r + S2 * d2r, b1i = S1 * d1i + S2 * d2i;
        // Doubling the angle turns sin(4 pi / 5) into sin(8 pi / 5) = -S1, hence the minus sign.
        const T b2r = S2 * d1r - S1 * d2r, b2i = S2 * d1i - S1 * d2i;
        r[0] += t1r + t2r;
        i[0] += t1i + t2i;
        r[1] = a1r + b1i; // a - i b
        i[1] = a1i - b1r;
        r[4] = a1r - b1i;
        i[4] = a1i + b1r;
        r[2] = a2r + b2i;
        i[2] = a2i - b2r;
        r[3] = a2r - b2i;
        i[3] = a2i + b2r;
    }
};

template <>
struct Butterfly<8> {
    template <typename T>
    static QB_SIMD_INLINE void run(T* r, T* i)
    {
        constexpr double H = 0.70710678118654752440; // sqrt(1/2)
        T er[4] = {r[0], r[2], r[4], r[6]}, ei[4] = {i[0], i[2], i[4], i[6]};
        T orr[4] = {r[1], r[3], r[5], r[7]}, oi[4] = {i[1], i[3], i[5], i[7]};
        Butterfly<4>::run(er, ei);
        Butterfly<4>::run(orr, oi);
        // Odd results 1, 2, 3 times exp(-2 pi i k / 8).
        T t = H * (orr[1] + oi[1]);
        // t keeps the new real part until the old one has been used here.
        oi[1] = H * (oi[1] - orr[1]);
        orr[1] = t;
        t = oi[2];
        oi[2] = -orr[2];
        orr[2] = t;
        t = H * (oi[3] - orr[3]);
        oi[3] = -H * (orr[3] + oi[3]);
        orr[3] = t;
        // The factor for k + 4 is the negative of that for k, so one product serves both results.
        for (int k = 0; k < 4; ++k) {
            r[k] = er[k] + orr[k];
            i[k] = ei[k] + oi[k];
            r[k + 4] = er[k] - orr[k];
            i[k + 4] = ei[k] - oi[k];
        }
    }
};

// Prime-factor split 10 = 2 x 5, which needs no twiddle factors between the two stages.
template <>
struct Butterfly<10> {
    template <typename T>
    static QB_SIMD_INLINE void run(T* r, T* i)
    {
        T ar[5] = {r[0], r[2], r[4], r[6], r[8]}, ai[5] = {i[0], i[2], i[4], i[6], i[8]};
        // Input 5a + 2b modulo 10 goes to half a, position b; the second half therefore starts at
        // 5 and wraps to 1 and 3.
        T br[5] = {r[5], r[7], r[9], r[1], r[3]}, bi[5] = {i[5], i[7], i[9], i[1], i[3]};
        Butterfly<5>::run(ar, ai);
        Butterfly<5>::run(br, bi);
        // Result k uses entry k mod 5 of both halves, added for even k and subtracted for odd k:
        // result 7 is ar[2] - br[2].
        static constexpr int Sum[5] = {0, 6, 2, 8, 4};
        static constexpr int Diff[5] = {5, 1, 7, 3, 9};
        for (int k = 0; k < 5; ++k) {
            r[Sum[k]] = ar[k] + br[k];
            i[Sum[k]] = ai[k] + bi[k];
            r[Diff[k]] = ar[k] - br[k];
            i[Diff[k]] = ai[k] - bi[k];
        }
    }
};

} // namespace qb::fftdetail
