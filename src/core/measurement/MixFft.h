#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace qb {

struct FftPlan;
struct FftRealPlan;

// Mixed-radix discrete Fourier transform of any length n >= 1.
//
// Convention: forward and unscaled,
//     Y[k] = sum over j = 0 .. n-1 of X[j] * exp(-2 pi i j k / n),   k = 0 .. n-1.
// There is no inverse and no normalisation in either direction.
//
// Lengths are split into radix-10, 8, 5, 4, 3 and 2 passes (passFactors) after a mixed-radix
// digit reversal; any other prime factor runs through a general odd butterfly whose cost grows
// with the square of that prime, so lengths with large prime factors are transformed correctly
// but slowly. A real input of even length runs as a complex transform of half the length.
//
// A MixFft keeps the plans (pass tables, twiddle factors, digit-reversal order) of the lengths
// it has seen and the butterfly scratch space, so repeated transforms of one length allocate
// nothing. It is not re-entrant: use one object per thread.
class MixFft {
public:
    // maxLanes: the widest vectors the passes may use, 8 (AVX-512), 4 (AVX2 and FMA) or 2 (the
    // baseline); the processor's features decide within that. Results agree to rounding.
    explicit MixFft(int maxLanes = 8);
    ~MixFft();
    MixFft(const MixFft&) = delete;
    MixFft& operator=(const MixFft&) = delete;

    // The factors of n in the order the passes use them (pass 1 first); {1} for n = 1.
    // n = 16 gives 4, 4; n = 80 gives 8, 10; n = 20000 gives 2, 10, 10, 10, 10.
    static std::vector<int> passFactors(int n);

    // Complex transform of n values (xRe, xIm) into n values (yRe, yIm). The inputs are not
    // modified; the outputs must not overlap them. Does nothing when n < 1.
    void mixfft(int n, const double* xRe, const double* xIm, double* yRe, double* yIm);

    // Transform of n real values x (imaginary parts zero) into all n bins (yRe, yIm); the upper
    // half mirrors the lower, Y[n-k] = conj(Y[k]). x is not modified; the outputs must not
    // overlap it. Does nothing when n < 1.
    void fftReal(int n, const double* x, double* yRe, double* yIm);

private:
    const FftPlan& plan(int n);
    const FftRealPlan& realPlan(int n);
    // The passes of plan over the source (element j at srcRe/srcIm[j * step]) into yRe/yIm,
    // then the unpacking of an even-length real transform when real is given.
    void run(const FftPlan& plan, const FftRealPlan* real, int n, const double* srcRe, const double* srcIm,
             std::size_t step, double* yRe, double* yIm);

    std::map<int, std::unique_ptr<FftPlan>> m_plans;
    std::map<int, std::unique_ptr<FftRealPlan>> m_realPlans;
    std::vector<double> m_scratch; // general odd butterfly: 6 arrays of the largest odd prime
    std::vector<double> m_zeros; // imaginary parts of an odd-length real input
    int m_lanes = 2; // vector width of the passes: 2, 4 or 8
};

} // namespace qb
