#include "DisplayConversion.h"

#include "FastMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace qb {

using namespace simd;

namespace {

static_assert(sizeof(Complex) == 2 * sizeof(double) && sizeof(DisplayPoint) == 2 * sizeof(double),
              "complex values and display points are read and written as pairs of doubles");

constexpr double RadToDeg = 57.29577951308232;
constexpr double Lowest = -1000000.0;

// A point whose squared magnitude overflows or is not a number, with the standard functions:
// the magnitude through hypot.
double exactPoint(const DisplayConversion& conv, const Complex& z, DisplayPoint& p)
{
    const double magnitude = std::hypot(z.real(), z.imag());
    p.first = conv.scale == DisplayScale::Magnitude ? magnitude : 20.0 * std::log10(magnitude) + conv.offsetDb;
    p.second = std::atan2(z.imag(), z.real()) * RadToDeg;
    return p.first;
}

QB_SIMD_INLINE double squareRoot(double x) { return std::sqrt(x); }
template <typename T>
QB_SIMD_INLINE T squareRoot(T x)
{
    for (int l = 0; l < lanes<T>(); ++l)
        x[l] = std::sqrt(x[l]);
    return x;
}

// The lanes of T of the pairs at in into out. Lanes that need the exact path are marked in rare,
// left out of maximum and written with a NaN first value, which no other lane gets, for the
// exact pass to find.
template <typename T, typename Mask>
QB_SIMD_INLINE void convertLanes(const DisplayConversion& conv, const double* in, double* out, T& maximum, Mask& rare)
{
    T a, b, re, im;
    load(a, in);
    load(b, in + lanes<T>());
    deinterleave(re, im, a, b);
    const T norm = re * re + im * im;
    const auto exact = !(norm <= DBL_MAX);
    rare |= exact;
    // negligible(), lane by lane.
    const auto tiny =
        (re >= -NegligiblePart) & (re <= NegligiblePart) & (im >= -NegligiblePart) & (im <= NegligiblePart);
    T first;
    if (conv.scale == DisplayScale::Magnitude) {
        first = select(tiny, T{}, squareRoot(norm));
    } else {
        const T db = 10.0 * fastmath::log10(norm) + conv.offsetDb;
        first = select(tiny | (norm < 1e-20), splat<T>(conv.floorDb), db);
    }
    first = select(exact, splat<T>(NAN), first);
    const T second = select(tiny, T{}, fastmath::atan2(im, re) * RadToDeg);
    maximum = select(maximum < first, first, maximum); // NaN never wins
    interleave(a, b, first, second);
    store(out, a);
    store(out + lanes<T>(), b);
}

template <typename T>
QB_SIMD_INLINE double convertAll(const DisplayConversion& conv, const Complex* values, DisplayPoint* points,
                                 std::size_t n)
{
    const double* in = reinterpret_cast<const double*>(values);
    double* out = reinterpret_cast<double*>(points);
    const std::size_t step = static_cast<std::size_t>(lanes<T>());
    T vectorMax = splat<T>(Lowest);
    decltype(T{} < T{}) vectorRare{};
    double maximum = Lowest;
    bool rare = false;
    std::size_t i = 0;
    for (; i + step <= n; i += step)
        convertLanes(conv, in + 2 * i, out + 2 * i, vectorMax, vectorRare);
    for (; i < n; ++i)
        convertLanes(conv, in + 2 * i, out + 2 * i, maximum, rare);
    for (int l = 0; l < lanes<T>(); ++l)
        maximum = std::max(maximum, lane(vectorMax, l));
    if (rare || anyLane(vectorRare)) {
        for (std::size_t j = 0; j < n; ++j)
            if (std::isnan(points[j].first))
                maximum = std::max(maximum, exactPoint(conv, values[j], points[j]));
    }
    return maximum;
}

double convert2(const DisplayConversion& conv, const Complex* values, DisplayPoint* points, std::size_t n)
{
    return convertAll<V2>(conv, values, points, n);
}

#ifdef QB_SIMD_X86
__attribute__((target("avx2,fma"))) double convert4(const DisplayConversion& conv, const Complex* values,
                                                    DisplayPoint* points, std::size_t n)
{
    return convertAll<V4>(conv, values, points, n);
}

__attribute__((target("avx512f,avx2,fma"))) double convert8(const DisplayConversion& conv, const Complex* values,
                                                            DisplayPoint* points, std::size_t n)
{
    return convertAll<V8>(conv, values, points, n);
}
#endif

} // namespace

DisplayConversion displayConversion(CurveKind kind, double splRef)
{
    DisplayConversion conv;
    if (kind == CurveKind::MeasImpedance || kind == CurveKind::TotalImpedance) {
        conv.scale = DisplayScale::Magnitude;
    } else {
        conv.offsetDb = kind == CurveKind::NetGain || kind == CurveKind::DirectivityIndex ? 0.0 : splRef;
        conv.floorDb = splRef - 200.0;
    }
    return conv;
}

int displayLanes()
{
    // Eight lanes ran a third slower than four on the AVX-512 processor measured (its divisions
    // and the spills of the wider registers cost more than the width gains).
    static const int lanes = simdLanes(4);
    return lanes;
}

double convertPoints(const DisplayConversion& conv, const Complex* values, DisplayPoint* points, std::size_t n,
                     int lanes)
{
    lanes = simdLanes(lanes);
#ifdef QB_SIMD_X86
    if (lanes == 8)
        return convert8(conv, values, points, n);
    if (lanes == 4)
        return convert4(conv, values, points, n);
#endif
    return convert2(conv, values, points, n);
}

} // namespace qb
