#pragma once

#include <cmath>
#include <complex>
#include <limits>

// Dense complex linear systems for the nodal solve: LU factorisation with partial pivoting
// and substitution on caller-owned buffers (nothing is allocated), and the complex helpers the
// hot loops share.
namespace qb {
namespace lu {

using Complex = std::complex<double>;

inline bool isZero(const Complex& z) { return z.real() == 0.0 && z.imag() == 0.0; }

// a * b without the library's special handling of infinities and NaN (a hot loop's cost;
// non-finite results are caught where they are written).
inline Complex mul(const Complex& a, const Complex& b)
{
    return Complex(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
}

// 1 / z for a finite non-zero z: with one division while |z|^2 is a normal number, else by
// Smith's method, which cannot overflow or underflow there.
inline Complex reciprocal(const Complex& z)
{
    const double re = z.real();
    const double im = z.imag();
    const double norm = re * re + im * im;
    if (norm >= std::numeric_limits<double>::min() && norm <= std::numeric_limits<double>::max()) {
        const double inverse = 1.0 / norm;
        return Complex(re * inverse, -im * inverse);
    }
    if (std::fabs(re) >= std::fabs(im)) {
        const double r = im / re;
        const double d = re + im * r;
        return Complex(1.0 / d, -r / d);
    }
    const double r = re / im;
    const double d = re * r + im;
    return Complex(r / d, -1.0 / d);
}

// Factorises A (d x d, row-major) in place: the multipliers of L below the diagonal, the row
// exchanged at step k in pivots[k], 1 / U[k][k] in inverse[k]. A column without any non-zero
// pivot (a system singular through exact cancellation, e.g. a negative resistance) gets
// inverse 0, which leaves its unknown at 0. `columns`: d ints of scratch.
void factor(Complex* A, int* pivots, Complex* inverse, int* columns, int d);

// Solves with the factors of factor(): b (d values) becomes x.
void substitute(const Complex* A, const int* pivots, const Complex* inverse, Complex* b, int d);

} // namespace lu
} // namespace qb
