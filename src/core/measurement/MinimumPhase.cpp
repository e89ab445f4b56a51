#include "MinimumPhase.h"

#include "MixFft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace qb {

namespace {

using Cplx = std::complex<double>;

constexpr double Pi = 3.14159265358979323846;
constexpr double QuarterPiSquared = Pi * Pi / 4.0; // integral of ln coth(x / 2) over x >= 0
constexpr double DbPerOctaveToSlope = 1.0 / 6.020599913279624; // 20 log10(2) dB per octave = slope 1
constexpr double PointsPerOctave = 256.0;
constexpr int MinPoints = 64;
constexpr int MaxPoints = 1 << 16;

// T(a) = integral of ln coth(x / 2) from a to infinity, a >= 0.
double tailIntegral(double a)
{
    if (a >= 1.0) {
        // ln coth(x / 2) = 2 sum over odd k of exp(-k x) / k
        const double q = std::exp(-a);
        const double q2 = q * q;
        double sum = 0.0;
        double power = q;
        for (int k = 1; power > 1e-20; k += 2) {
            sum += power / (static_cast<double>(k) * k);
            power *= q2;
        }
        return 2.0 * sum;
    }
    if (a <= 0.0)
        return QuarterPiSquared;
    // From 0 to a: ln coth(x / 2) = -ln(x / 2) + g(x) with g(x) = -ln(tanh(x / 2) / (x / 2))
    // smooth (about x^2 / 12), so the logarithm is integrated exactly and g by Simpson's rule.
    const auto g = [](double x) { return x <= 0.0 ? 0.0 : -std::log(std::tanh(x / 2.0) / (x / 2.0)); };
    constexpr int Steps = 32;
    const double step = a / Steps;
    double simpson = g(0.0) + g(a);
    for (int i = 1; i < Steps; ++i)
        simpson += (i % 2 ? 4.0 : 2.0) * g(i * step);
    simpson *= step / 3.0;
    return QuarterPiSquared - (a - a * std::log(a / 2.0) + simpson);
}

std::size_t powerOfTwoAtLeast(std::size_t n)
{
    std::size_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

} // namespace

std::vector<double> minimumPhase(const std::vector<double>& freq, const std::vector<double>& logMagnitude,
                                 double tailLow, double tailHigh)
{
    const std::size_t count = std::min(freq.size(), logMagnitude.size());
    if (count < 2)
        return std::vector<double>(count, 0.0);

    std::vector<double> logFreq(count);
    for (std::size_t i = 0; i < count; ++i)
        logFreq[i] = std::log(freq[i]);

    // An even grid on u = ln f over the data span: M points, step h.
    const double u0 = logFreq.front();
    const double span = logFreq.back() - u0;
    const double octaves = span / std::log(2.0);
    const int m =
        static_cast<int>(std::clamp(std::ceil(octaves * PointsPerOctave) + 1.0, double(MinPoints), double(MaxPoints)));
    const double h = span / (m - 1);

    // The log magnitude on the grid, linear in u between the data points.
    std::vector<double> a(static_cast<std::size_t>(m));
    std::size_t seg = 0;
    for (int j = 0; j < m; ++j) {
        const double u = u0 + j * h;
        while (seg + 2 < count && logFreq[seg + 1] < u)
            ++seg;
        const double t = std::clamp((u - logFreq[seg]) / (logFreq[seg + 1] - logFreq[seg]), 0.0, 1.0);
        a[static_cast<std::size_t>(j)] = logMagnitude[seg] + t * (logMagnitude[seg + 1] - logMagnitude[seg]);
    }

    // tails[i] = T(i h) for i = 0 ... m.
    std::vector<double> tails(static_cast<std::size_t>(m) + 1);
    for (int i = 0; i <= m; ++i)
        tails[static_cast<std::size_t>(i)] = tailIntegral(i * h);

    // Bode: phase(u) = 1/pi * integral of A'(v) ln coth(|v - u| / 2) dv. With A linear on each
    // cell [u_k, u_k+1] (slope s_k), cell k contributes s_k W(k - j) at grid point j, where
    // W(d) = integral of ln coth(|x| / 2) over [d h, (d + 1) h]. The sum over k is the
    // convolution of s with r(d) = W(-d), d = j - k in -(m - 2) ... m - 1.
    const std::size_t n = powerOfTwoAtLeast(2 * static_cast<std::size_t>(m));
    std::vector<double> s(n);
    std::vector<double> r(n);
    for (int k = 0; k + 1 < m; ++k)
        s[static_cast<std::size_t>(k)] = (a[static_cast<std::size_t>(k) + 1] - a[static_cast<std::size_t>(k)]) / h;
    const auto cellWeight = [&tails](int d) { // W(d)
        if (d >= 1)
            return tails[static_cast<std::size_t>(d)] - tails[static_cast<std::size_t>(d) + 1];
        if (d >= -1)
            return QuarterPiSquared - tails[1];
        return tails[static_cast<std::size_t>(-d - 1)] - tails[static_cast<std::size_t>(-d)];
    };
    for (int d = -(m - 2); d <= m - 1; ++d)
        r[(static_cast<std::size_t>(d + static_cast<int>(n))) % n] = cellWeight(-d);
    // Circular convolution through the FFT; the inverse by conjugation:
    // ifft(x) = conj(fft(conj(x))) / n, and only its real part is needed.
    MixFft fft;
    const int len = static_cast<int>(n);
    std::vector<double> sRe(n), sIm(n), rRe(n), rIm(n);
    fft.fftReal(len, s.data(), sRe.data(), sIm.data());
    fft.fftReal(len, r.data(), rRe.data(), rIm.data());
    for (std::size_t i = 0; i < n; ++i) {
        const Cplx p = std::conj(Cplx(sRe[i], sIm[i]) * Cplx(rRe[i], rIm[i]));
        sRe[i] = p.real();
        sIm[i] = p.imag();
    }
    std::vector<double> convRe(n), convIm(n);
    fft.mixfft(len, sRe.data(), sIm.data(), convRe.data(), convIm.data());

    const double low = tailLow * DbPerOctaveToSlope; // slope of A below the data
    const double high = -tailHigh * DbPerOctaveToSlope; // slope of A above the data
    std::vector<double> grid(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        const double cells = convRe[static_cast<std::size_t>(j)] / static_cast<double>(n);
        const double tailPart =
            low * tails[static_cast<std::size_t>(j)] + high * tails[static_cast<std::size_t>(m - 1 - j)];
        grid[static_cast<std::size_t>(j)] = (cells + tailPart) / Pi;
    }

    // Back to the data frequencies, linear in u.
    std::vector<double> phase(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = std::clamp((logFreq[i] - u0) / h, 0.0, double(m - 1));
        const int j = std::min(static_cast<int>(t), m - 2);
        const double f = t - j;
        const double rad = grid[static_cast<std::size_t>(j)] * (1.0 - f) + grid[static_cast<std::size_t>(j) + 1] * f;
        phase[i] = rad * 180.0 / Pi;
    }
    return phase;
}

} // namespace qb
