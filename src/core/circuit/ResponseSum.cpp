/*
 * Multiplies a driver's gain by its signed measured response and adds the product to a running
 * total, in blocks of two or four points. addDriverResponse picks the width, and both widths run
 * the same addAll template. Blocks whose plain product is not usable, and the points left over at
 * the end, go through the library's complex product in addPoint.
 */
#include "ResponseSum.h"

#include "SimdLanes.h"

#include <algorithm>

namespace qb {

using namespace simd;
using Complex = std::complex<double>;

namespace {

// One point with the library's product, kept out of line so that it is compiled for the
// baseline instruction set: inlined into the AVX2 code, the product came out with a fused
// multiply-add.
__attribute__((noinline)) void addPoint(const Complex& gain, const Complex& measured, double sign, Complex& net,
                                        Complex& total)
{
    net = gain * (sign * measured);
    total += net;
}

// Lanes of T from point i on; false, with nothing written, when a product needs the library.
template <typename T>
QB_SIMD_INLINE bool addLanes(const double* g, const double* m, double sign, double* net, double* total)
{
    T a, b, gr, gi, mr, mi;
    load(a, g);
    load(b, g + lanes<T>());
    deinterleave(gr, gi, a, b);
    load(a, m);
    load(b, m + lanes<T>());
    deinterleave(mr, mi, a, b);
    mr = sign * mr;
    mi = sign * mi;
    const T re = gr * mr - gi * mi;
    const T im = gr * mi + gi * mr;
    // NaN alone differs from itself, so this finds lanes with NaN in both parts, as (inf + inf j)
    // * (1 + 0j) gives. It must precede the stores: the caller redoes the whole block, and the
    // total would otherwise be added twice.
    if (anyLane((re != re) & (im != im)))
        return false;
    T sr, si;
    load(a, total);
    load(b, total + lanes<T>());
    deinterleave(sr, si, a, b);
    interleave(a, b, re, im);
    store(net, a);
    store(net + lanes<T>(), b);
    interleave(a, b, sr + re, si + im);
    store(total, a);
    store(total + lanes<T>(), b);
    return true;
}

template <typename T>
QB_SIMD_INLINE void addAll(const Complex* gain, const Complex* measured, double sign, Complex* net, Complex* total,
                           std::size_t n)
{
    const double* g = reinterpret_cast<const double*>(gain);
    const double* m = reinterpret_cast<const double*>(measured);
    double* out = reinterpret_cast<double*>(net);
    double* sum = reinterpret_cast<double*>(total);
    const std::size_t step = static_cast<std::size_t>(lanes<T>());
    std::size_t i = 0;
    // i counts complex points, hence the 2 * i on the double pointers. With four lanes and n = 10,
    // blocks start at 0 and 4, and points 8 and 9 are done singly.
    for (; i + step <= n; i += step) {
        if (addLanes<T>(g + 2 * i, m + 2 * i, sign, out + 2 * i, sum + 2 * i))
            continue;
        for (std::size_t j = i; j < i + step; ++j)
            addPoint(gain[j], measured[j], sign, net[j], total[j]);
    }
    for (; i < n; ++i)
        addPoint(gain[i], measured[i], sign, net[i], total[i]);
}

void add2(const Complex* gain, const Complex* measured, double sign, Complex* net, Complex* total, std::size_t n)
{
    addAll<V2>(gain, measured, sign, net, total, n);
}

#ifdef QB_SIMD_X86
__attribute__((target("avx2,fma"))) void add4(const Complex* gain, const Complex* measured, double sign, Complex* net,
                                              Complex* total, std::size_t n)
{
    addAll<V4>(gain, measured, sign, net, total, n);
}
#endif

} // namespace

void addDriverResponse(const Complex* gain, const Complex* measured, double sign, Complex* net, Complex* total,
                       std::size_t n)
{
    if (!gain) {
        std::fill(net, net + n, Complex());
        return;
    }
    // Chosen at the first call and kept. add4 is compiled for AVX2 and FMA, so it may run only
    // when four lanes are reported.
    static const int width = simdLanes(4);
#ifdef QB_SIMD_X86
    if (width == 4) {
        add4(gain, measured, sign, net, total, n);
        return;
    }
#endif
    add2(gain, measured, sign, net, total, n);
}

} // namespace qb
