#include "MixFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <random>
#include <vector>

using namespace qb;

namespace {

using CLD = std::complex<long double>;

constexpr double Guard = -12345.6789;
constexpr int GuardCount = 16;

// Output arrays with guard values past the n entries the transform may write.
struct Output {
    explicit Output(int count)
        : re(count + GuardCount, Guard)
        , im(count + GuardCount, Guard)
        , n(count)
    { }
    bool guardsIntact() const
    {
        for (int k = n; k < n + GuardCount; ++k)
            if (re[k] != Guard || im[k] != Guard)
                return false;
        return true;
    }
    std::complex<double> operator[](int k) const { return {re[k], im[k]}; }
    std::vector<double> re, im;
    int n;
};

// exp(-2 pi i e / n) for e = 0 .. n-1 in long double.
struct Roots {
    explicit Roots(std::size_t n)
        : c(n)
        , s(n)
    {
        const long double pi = 3.141592653589793238462643383279502884L;
        for (std::size_t e = 0; e < n; ++e) {
            c[e] = std::cos(2 * pi * e / n);
            s[e] = -std::sin(2 * pi * e / n);
        }
    }
    std::vector<long double> c, s;
};

// One bin of a direct DFT with long double accumulation.
using Bin = std::pair<std::size_t, CLD>;

std::vector<Bin> directDft(const std::vector<double>& xr, const std::vector<double>& xi)
{
    const std::size_t n = xr.size();
    const Roots w(n);
    std::vector<Bin> y;
    for (std::size_t k = 0; k < n; ++k) {
        long double sr = 0, si = 0;
        for (std::size_t j = 0, e = 0; j < n; ++j, e = (e + k) % n) {
            sr += xr[j] * w.c[e] - xi[j] * w.s[e];
            si += xr[j] * w.s[e] + xi[j] * w.c[e];
        }
        y.emplace_back(k, CLD(sr, si));
    }
    return y;
}

// Direct DFT of a real input at the bins 0, stride, 2 stride ... up to n/2 and their mirrors
// n - k (the spectrum of a real input is conjugate-symmetric).
std::vector<Bin> directDftReal(const std::vector<double>& x, std::size_t stride = 1)
{
    const std::size_t n = x.size();
    const Roots w(n);
    std::vector<Bin> y;
    for (std::size_t k = 0; 2 * k <= n; k += stride) {
        // Two sums over alternate samples keep the long double additions from waiting on each other.
        long double sr0 = 0, si0 = 0, sr1 = 0, si1 = 0;
        std::size_t j = 0, e = 0;
        for (; j + 1 < n; j += 2) {
            sr0 += x[j] * w.c[e];
            si0 += x[j] * w.s[e];
            e = e + k < n ? e + k : e + k - n;
            sr1 += x[j + 1] * w.c[e];
            si1 += x[j + 1] * w.s[e];
            e = e + k < n ? e + k : e + k - n;
        }
        if (j < n) {
            sr0 += x[j] * w.c[e];
            si0 += x[j] * w.s[e];
        }
        const CLD v(sr0 + sr1, si0 + si1);
        y.emplace_back(k, v);
        if (k > 0 && 2 * k != n)
            y.emplace_back(n - k, std::conj(v));
    }
    return y;
}

// sqrt(sum |y - ref|^2 / sum |ref|^2) over the bins of ref.
double relativeError(const Output& y, const std::vector<Bin>& ref)
{
    long double num = 0, den = 0;
    for (const auto& [k, v] : ref) {
        num += std::norm(CLD(y.re[k], y.im[k]) - v);
        den += std::norm(v);
    }
    return den > 0 ? static_cast<double>(std::sqrt(num / den)) : static_cast<double>(std::sqrt(num));
}

std::vector<double> randomSignal(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x)
        v = u(gen);
    return x;
}

// Every check runs on the eight-, four- and two-lane code (as far as the processor has them).
class FftPaths : public ::testing::TestWithParam<int> {
protected:
    MixFft fft{GetParam()};
};

} // namespace

TEST(MixFft, PassFactors)
{
    const struct {
        int n;
        std::vector<int> passes;
    } cases[] = {
        {1, {1}},
        {2, {2}},
        {16, {4, 4}},
        {80, {8, 10}},
        {82, {41, 2}},
        {259, {37, 7}},
        {20000, {2, 10, 10, 10, 10}},
        {50000, {5, 10, 10, 10, 10}},
        {9973, {9973}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixFft::passFactors(c.n), c.passes) << "n = " << c.n;
}

TEST_P(FftPaths, ImpulseAndConstant)
{
    for (int n : {1, 2, 7, 16, 82, 259, 20000, 50000}) {
        std::vector<double> impulse(n, 0.0), ones(n, 1.0);
        impulse[0] = 1.0;
        Output a(n), b(n);
        fft.fftReal(n, impulse.data(), a.re.data(), a.im.data());
        fft.fftReal(n, ones.data(), b.re.data(), b.im.data());
        const double tol = 1e-12 * n;
        for (int k = 0; k < n; ++k) {
            ASSERT_NEAR(a.re[k], 1.0, 1e-15) << "n = " << n << ", k = " << k;
            ASSERT_NEAR(a.im[k], 0.0, 1e-15);
            ASSERT_NEAR(b.re[k], k == 0 ? n : 0.0, tol) << "n = " << n << ", k = " << k;
            ASSERT_NEAR(b.im[k], 0.0, tol);
        }
        EXPECT_TRUE(a.guardsIntact());
        EXPECT_TRUE(b.guardsIntact());
    }
}

TEST_P(FftPaths, CosineAndSineBins)
{
    const struct {
        int n;
        int bin;
    } cases[] = {{20000, 3}, {20000, 1}, {20000, 4999}, {50000, 3}, {50000, 12345}, {259, 5}, {82, 40}, {7, 2}};
    const double pi = 3.14159265358979323846;
    for (const auto& c : cases) {
        const int n = c.n;
        std::vector<double> cosine(n), sine(n);
        for (int j = 0; j < n; ++j) {
            const double a = 2.0 * pi * static_cast<double>(static_cast<long long>(c.bin) * j % n) / n;
            cosine[j] = std::cos(a);
            sine[j] = std::sin(a);
        }
        Output yc(n), ys(n);
        fft.fftReal(n, cosine.data(), yc.re.data(), yc.im.data());
        fft.fftReal(n, sine.data(), ys.re.data(), ys.im.data());
        const double tol = 1e-11 * n;
        for (int k = 0; k < n; ++k) {
            const bool at = k == c.bin || k == n - c.bin;
            ASSERT_NEAR(yc.re[k], at ? n / 2.0 : 0.0, tol) << "n = " << n << ", k = " << k;
            ASSERT_NEAR(yc.im[k], 0.0, tol) << "n = " << n << ", k = " << k;
            ASSERT_NEAR(ys.re[k], 0.0, tol) << "n = " << n << ", k = " << k;
            const double sineIm = k == c.bin ? -n / 2.0 : k == n - c.bin ? n / 2.0 : 0.0;
            ASSERT_NEAR(ys.im[k], sineIm, tol) << "n = " << n << ", k = " << k;
        }
        EXPECT_TRUE(yc.guardsIntact());
        EXPECT_TRUE(ys.guardsIntact());
    }
}

// Every length from 1 to 300 covers all radices, the 8 x 2 -> 4 x 4 swap, primes up to 293
// through the general odd butterfly and even and odd real lengths.
TEST_P(FftPaths, MatchesDirectDftForEveryLengthUpTo300)
{
    for (int n = 1; n <= 300; ++n) {
        const std::vector<double> xr = randomSignal(n, 1000u + n);
        const std::vector<double> xi = randomSignal(n, 5000u + n);
        const std::vector<double> xrCopy = xr, xiCopy = xi;

        Output real(n);
        fft.fftReal(n, xr.data(), real.re.data(), real.im.data());
        EXPECT_LT(relativeError(real, directDftReal(xr)), 1e-12) << "real, n = " << n;
        EXPECT_TRUE(real.guardsIntact()) << "n = " << n;

        Output complex(n);
        fft.mixfft(n, xr.data(), xi.data(), complex.re.data(), complex.im.data());
        EXPECT_LT(relativeError(complex, directDft(xr, xi)), 1e-12) << "complex, n = " << n;
        EXPECT_TRUE(complex.guardsIntact()) << "n = " << n;

        EXPECT_EQ(xr, xrCopy);
        EXPECT_EQ(xi, xiCopy);
    }
}

// The lengths the impulse-response import uses, at every bin for 20000 and every third bin
// (all residues of the radices) for 50000. The complex transform is checked through linearity
// against the real one: DFT(a + i b) = DFT(a) + i DFT(b).
TEST_P(FftPaths, MatchesDirectDftAtImportLengths)
{
    // The references take seconds: the lane variants share them.
    static std::map<int, std::vector<Bin>> references;
    for (int n : {20000, 50000}) {
        const std::vector<double> a = randomSignal(n, 7u), b = randomSignal(n, 8u);
        if (!references.count(n))
            references[n] = directDftReal(a, n == 20000 ? 1 : 3);
        Output ya(n);
        fft.fftReal(n, a.data(), ya.re.data(), ya.im.data());
        EXPECT_LT(relativeError(ya, references[n]), 1e-12) << "n = " << n;
        EXPECT_TRUE(ya.guardsIntact());

        Output yb(n), yc(n);
        fft.fftReal(n, b.data(), yb.re.data(), yb.im.data());
        fft.mixfft(n, a.data(), b.data(), yc.re.data(), yc.im.data());
        std::vector<Bin> refC;
        for (int k = 0; k < n; ++k)
            refC.emplace_back(k, CLD(ya.re[k] - yb.im[k], ya.im[k] + yb.re[k]));
        EXPECT_LT(relativeError(yc, refC), 1e-12) << "n = " << n;
        EXPECT_TRUE(yc.guardsIntact());
    }
}

TEST_P(FftPaths, LengthOneAndEmpty)
{
    const double x = 2.5;
    Output one(1);
    fft.fftReal(1, &x, one.re.data(), one.im.data());
    EXPECT_EQ(one[0], std::complex<double>(2.5, 0.0));
    EXPECT_TRUE(one.guardsIntact());

    Output none(0);
    fft.fftReal(0, &x, none.re.data(), none.im.data());
    fft.mixfft(-3, &x, &x, none.re.data(), none.im.data());
    EXPECT_TRUE(none.guardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Lanes, FftPaths, ::testing::Values(8, 4, 2),
                         [](const ::testing::TestParamInfo<int>& p) { return "Up" + std::to_string(p.param); });
