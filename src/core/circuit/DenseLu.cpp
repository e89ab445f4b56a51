/*
 * Solves dense complex systems in two stages: factor() overwrites A with its triangles, and
 * substitute() applies the recorded row exchanges and then both triangles to b. Solving leaves the
 * factors unchanged, so one factorisation serves several right-hand sides.
 */
#include "DenseLu.h"

#include <algorithm>

namespace qb {
namespace lu {

void factor(Complex* A, int* pivots, Complex* inverse, int* columns, int d)
{
    for (int k = 0; k < d; ++k) {
        int pivot = k;
        double best = 0.0;
        for (int r = k; r < d; ++r) {
            const Complex& v = A[r * d + k];
            // Ranks candidates without a square root; the sum is at most sqrt(2) times the
            // modulus.
            const double size = std::fabs(v.real()) + std::fabs(v.imag());
            if (size > best) {
                best = size;
                pivot = r;
            }
        }
        pivots[k] = pivot;
        if (best == 0.0) {
            inverse[k] = Complex();
            continue;
        }
        // Whole rows move, earlier multipliers included, so substitute() can make all exchanges
        // before eliminating.
        if (pivot != k)
            std::swap_ranges(A + pivot * d, A + pivot * d + d, A + k * d);
        inverse[k] = reciprocal(A[k * d + k]);
        const Complex* rowK = A + k * d;
        // Nodal matrices are sparse: update only the pivot row's non-zero columns.
        int nonZero = 0;
        for (int j = k + 1; j < d; ++j) {
            if (!isZero(rowK[j]))
                columns[nonZero++] = j;
        }
        for (int r = k + 1; r < d; ++r) {
            Complex* row = A + r * d;
            // A zero here already is the right multiplier, and the row needs no update.
            if (isZero(row[k]))
                continue;
            const Complex f = mul(row[k], inverse[k]);
            row[k] = f;
            for (int c = 0; c < nonZero; ++c)
                row[columns[c]] -= mul(f, rowK[columns[c]]);
        }
    }
}

void substitute(const Complex* A, const int* pivots, const Complex* inverse, Complex* b, int d)
{
    for (int k = 0; k < d; ++k) {
        if (pivots[k] != k)
            std::swap(b[k], b[pivots[k]]);
    }
    // L has an implied diagonal of ones, so b[0] is final and nothing is divided.
    for (int r = 1; r < d; ++r) {
        const Complex* row = A + r * d;
        Complex s = b[r];
        for (int k = 0; k < r; ++k)
            s -= mul(row[k], b[k]);
        b[r] = s;
    }
    // Runs upwards because b[j] for j > k must already hold the solution.
    for (int k = d - 1; k >= 0; --k) {
        const Complex* row = A + k * d;
        Complex s = b[k];
        for (int j = k + 1; j < d; ++j)
            s -= mul(row[j], b[j]);
        b[k] = mul(s, inverse[k]);
    }
}

} // namespace lu
} // namespace qb
