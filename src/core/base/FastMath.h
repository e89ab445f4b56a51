#pragma once

// log10 and atan2 for any lane width (engine/SimdLanes.h): a range reduction, then a polynomial
// fitted by Chebyshev interpolation of the function's series at 60 digits. Both stay within a
// few units in the last place of the standard functions; the display conversion relies on that
// (levels within 1e-12 dB, phases within 1e-10 degree).

#include "SimdLanes.h"

namespace qb::fastmath {

using namespace qb::simd;

namespace detail {

template <typename T>
QB_SIMD_INLINE T absolute(const T& x)
{
    using I = typename LaneBits<T>::type;
    return bitCast<T>(bitCast<I>(x) & (I{} + 0x7FFFFFFFFFFFFFFF));
}

} // namespace detail

// log10(x) for positive finite x, subnormals included. Other inputs (zero, negative, infinite,
// NaN) give an unspecified finite value or NaN: callers screen them out.
template <typename T>
QB_SIMD_INLINE T log10(T x)
{
    using I = typename LaneBits<T>::type;
    // log10(2) split so that e * Log10Of2Hi is exact for every exponent e of a double.
    constexpr double Log10Of2Hi = 0x1.34413509f78p-2;
    constexpr double Log10Of2Lo = 2.8363394551044964e-14;
    constexpr double Log10OfE = 0.4342944819032518;
    constexpr double Sqrt2 = 1.4142135623730951;

    // Subnormals are scaled into the normal range first.
    const auto sub = x < 0x1p-1022;
    x = select(sub, x * 0x1p54, x);
    const I bits = bitCast<I>(x);
    // x = 2^e * m with m in [sqrt(1/2), sqrt(2)); the biased exponent is read as a double by
    // placing it in the mantissa of 2^52.
    const T biased = bitCast<T>((bits >> 52) | (I{} + 0x4330000000000000)) - 0x1p52;
    T m = bitCast<T>((bits & (I{} + 0x000FFFFFFFFFFFFF)) | (I{} + 0x3FF0000000000000));
    const auto high = m > Sqrt2;
    m = select(high, m * 0.5, m);
    const T e = biased - select(sub, splat<T>(1023.0 + 54.0), splat<T>(1023.0)) + select(high, splat<T>(1.0), T{});

    // ln(m) = 2 atanh(f) = 2f + f u R(u), f = (m - 1) / (m + 1), u = f^2 <= 0.0295.
    const T f = (m - 1.0) / (m + 1.0); // m - 1 is exact
    const T u = f * f;
    T r = splat<T>(0.14616449685043406);
    r = r * u + 0.15331721600556042;
    r = r * u + 0.18182889125261723;
    r = r * u + 0.2222221113479508;
    r = r * u + 0.28571428625975487;
    r = r * u + 0.39999999999899505;
    r = r * u + 0.666666666666667;
    const T lnm = 2.0 * f + f * (u * r);
    return e * Log10Of2Hi + (e * Log10Of2Lo + lnm * Log10OfE);
}

// atan2(y, x) in radians, in [-pi, pi], for finite x and y, with the standard function's signs
// on the axes and at zero: atan2(+-0, -0) = +-pi, atan2(+-0, +0) = +-0.
template <typename T>
QB_SIMD_INLINE T atan2(T y, T x)
{
    using I = typename LaneBits<T>::type;
    constexpr double TanPi8 = 0.41421356237309503;
    constexpr double PiOver4Hi = 0.7853981633974483, PiOver4Lo = 3.061616997868383e-17;
    constexpr double PiOver2Hi = 1.5707963267948966, PiOver2Lo = 6.123233995736766e-17;
    constexpr double PiHi = 3.141592653589793, PiLo = 1.2246467991473532e-16;

    const T ax = detail::absolute(x);
    const T ay = detail::absolute(y);
    // The angle of the smaller over the larger part, in [0, pi/4].
    const auto steep = ay > ax;
    T num = select(steep, ax, ay);
    T den = select(steep, ay, ax);
    den = select(den == 0.0, splat<T>(1.0), den); // both zero: angle 0
    // Powers of two keep the ratio exact while they keep num + den below from overflowing and
    // tan(pi/8) den from losing bits as a subnormal.
    const T scale = select(den > 0x1p1000, splat<T>(0.25), select(den < 0x1p-900, splat<T>(0x1p200), splat<T>(1.0)));
    num *= scale;
    den *= scale;
    // Above tan(pi/8): atan(a) = pi/4 + atan((a - 1) / (a + 1)), which keeps |t| <= tan(pi/8).
    const auto upper = num > TanPi8 * den;
    const T t = select(upper, num - den, num) / select(upper, num + den, den);
    const T s = t * t;
    // atan(t) = t + t s Q(s), s <= 0.1716.
    T q = splat<T>(-0.01917688711906226);
    q = q * s + 0.03923165829558719;
    q = q * s - 0.0508544973794026;
    q = q * s + 0.0585814891280221;
    q = q * s - 0.06664511447381948;
    q = q * s + 0.07692183190826087;
    q = q * s - 0.09090904578123903;
    q = q * s + 0.11111111015256361;
    q = q * s - 0.14285714284666542;
    q = q * s + 0.1999999999999552;
    q = q * s - 0.3333333333333333;
    T r = t + t * (s * q);
    r = select(upper, PiOver4Hi + (r + PiOver4Lo), r);

    r = select(steep, (PiOver2Hi - r) + PiOver2Lo, r);
    r = select(bitCast<I>(x) < 0, (PiHi - r) + PiLo, r); // x negative, -0 included
    const I signY = bitCast<I>(y) & (I{} + static_cast<std::int64_t>(0x8000000000000000ull));
    return bitCast<T>(bitCast<I>(r) | signY);
}

} // namespace qb::fastmath
